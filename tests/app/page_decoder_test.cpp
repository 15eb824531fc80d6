// Reading a page a part at a time gives exactly what reading it whole gives.
#include <memory>
#include <string>

#include <QString>

#include <gtest/gtest.h>

#include "app/PageDecoder.h"
#include "app/TextConversion.h"

namespace {

using bidquill::PageDecoder;

struct Read {
  QString text;
  std::string encoding;
  int calls = 0;
};

// The part is added before `more` is looked at again, because the call that returns false can
// still bring text. Next must replace what `part` holds, or text would be repeated. The encoding
// is read only after the last part, since a broken byte near the end can still change it.
Read ReadInParts(const std::string& page, std::size_t partSize) {
  PageDecoder decoder(std::make_shared<const std::string>(page), partSize);
  Read read;
  QString part;
  bool more = true;
  while (more) {
    more = decoder.Next(part);
    read.text += part;
    ++read.calls;
  }
  read.encoding = decoder.Encoding();
  return read;
}

TEST(PageDecoder, PartsReadAsTheWholePage) {
  // Moves what follows it several parts into the page: with parts of 16, the stray byte at offset
  // 46 comes only in the third.
  const std::string padding(40, 'x');
  struct Case {
    const char* name;
    std::string page;
    const char* encoding;
  };
  const Case cases[] = {
      {"ASCII", "<p>a</p>\r\n<p>b</p>" + padding, "UTF-8"},
      {"UTF-8 of every length",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE6\x97\xA5" + padding +
           "\xC3\xA9\xF0\x9F\x98\x80",
       "UTF-8"},
      {"byte-order mark, and U+FEFF later that stays",
       "\xEF\xBB\xBFmarked " + padding + "\xEF\xBB\xBF\xEF\xBB\xBFz", "UTF-8"},
      {"broken UTF-8 near the end", padding + "caf\xC3\xA9 \x80", "windows-1252"},
      {"a character cut off at the end", padding + "\xE2\x82", "windows-1252"},
      {"declared UTF-8 with broken bytes",
       "<meta charset=\"utf-8\">" + padding + "\xE2\x82 a \xFF\xC3 \xF0\x9F\x98 z \xE2\x82",
       "UTF-8"},
      {"declared KOI8-R", "<meta charset=\"koi8-r\">\xD0\xD2\xC9\xD7\xC5\xD4" + padding, "koi8-r"},
      {"declared Shift_JIS", "<meta charset=\"shift_jis\">\x93\xFA\x96\x7B\x8C\xEA" + padding,
       "shift_jis"},
      {"UTF-16 by its byte-order mark",
       std::string("\xFF\xFE<\0p\0>\0=\xD8\x00\xDE\x0A\0", 14) + padding, "UTF-16LE"},
      {"empty", "", "UTF-8"},
  };
  for (const Case& c : cases) {
    const QString whole = bidquill::PageText(c.page);
    // Parts of 1 to 3 bytes cut through a four-byte character; 1 << 20 takes each page in one
    // part.
    for (const std::size_t partSize : {1, 2, 3, 5, 7, 16, 1 << 20}) {
      SCOPED_TRACE(testing::Message() << c.name << ", parts of " << partSize);
      const Read read = ReadInParts(c.page, partSize);
      EXPECT_EQ(read.text, whole);
      EXPECT_EQ(read.encoding, c.encoding);
    }
  }
}

TEST(PageDecoder, EachCallReadsOnePart) {
  // Valid UTF-8 up to the last byte: the page is looked through, then read as windows-1252.
  std::string page(10'000, 'a');
  // This byte starts a longer UTF-8 character that never comes, but is one whole character in
  // windows-1252, so the text keeps 10,000 characters.
  page.back() = '\xE9';
  const Read read = ReadInParts(page, 1000);
  EXPECT_EQ(read.encoding, "windows-1252");
  EXPECT_EQ(read.text.size(), 10'000);
  // Ten parts for each of the two passes, with one call to spare for each: 22 at most.
  EXPECT_LE(read.calls, 2 * 10 + 2);
  EXPECT_EQ(ReadInParts("short", 1000).calls, 1);
}

}  // namespace
