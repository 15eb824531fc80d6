/*
 * Checks how a page's encoding is chosen and how UTF-8 is validated. PageEncoding goes through a
 * fixed order of evidence, where the first that applies wins, and takes a predicate that says
 * which encodings can be converted; DeclaredEncoding is the step that reads meta elements. Known
 * is that predicate for the table of pages, and a recording one shows which names are asked for.
 * The UTF-8 test puts the yes-or-no answer, the valid length and the counting pass side by side,
 * since they must agree on where a string breaks.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "check/page_encoding.h"

namespace bidquill {
namespace {

// The converters of the tests: these names and no others.
bool Known(const std::string& name) {
  // Matched exactly, in the spelling that the expected results use. A declared KOI8-R is therefore
  // found only because its label is lowered before this is asked.
  static const std::set<std::string> known = {"UTF-8",  "windows-1252", "windows-1254",
                                              "GBK",    "UTF-16BE",     "UTF-16LE",
                                              "koi8-r", "iso-8859-15"};
  return known.contains(name);
}

// One byte for each character, so size is also the offset at which the text after it starts.
std::string Padding(std::size_t size) {
  return std::string(size, 'x');
}

TEST(PageEncoding, ByteOrderMarkThenDeclarationThenValidUtf8ThenWindows1252) {
  struct Case {
    const char* name;
    std::string page;
    const char* encoding;
  };
  // The order shows where two kinds of evidence clash: a declared iso-8859-1 wins over bytes that
  // are valid UTF-8, and a byte-order mark wins over a declaration. An unknown label counts as no
  // declaration, so the search goes on to the next meta element. `<meta charset=koi8-r>` is 21
  // bytes: after 1003 bytes of padding its ">" is byte 1024 and it counts, after 1004 the ">"
  // falls outside and it does not.
  const Case cases[] = {
      {"empty page", "", "UTF-8"},
      {"ASCII", "<p>plain</p>", "UTF-8"},
      {"valid UTF-8", "caf\xC3\xA9 \xE2\x82\xAC", "UTF-8"},
      {"legacy bytes", "caf\xE9 \x80 %name%", "windows-1252"},
      {"UTF-8 cut off at the end", "caf\xC3", "windows-1252"},
      // Declarations, as browsers read them.
      {"charset", "<meta charset=\"koi8-r\">\xF0\xD2", "koi8-r"},
      {"charset unquoted, upper case", "<META CHARSET=KOI8-R>", "koi8-r"},
      {"charset in single quotes with spaces", "<meta charset = ' koi8-r ' >", "koi8-r"},
      {"charset after a slash", "<meta/charset=koi8-r>", "koi8-r"},
      {"http-equiv with content",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-15\">",
       "iso-8859-15"},
      {"content before http-equiv",
       "<meta content='text/html;charset=\"koi8-r\"' http-equiv=content-type>", "koi8-r"},
      {"content without http-equiv", "<meta content=\"text/html; charset=koi8-r\">\xE9",
       "windows-1252"},
      {"http-equiv of another kind",
       "<meta http-equiv=refresh content=\"text/html; charset=koi8-r\">", "UTF-8"},
      {"charset word without =",
       "<meta http-equiv=content-type content=\"charset; charset=koi8-r\">", "koi8-r"},
      {"the first of two charset attributes", "<meta charset=koi8-r charset=iso-8859-15>",
       "koi8-r"},
      {"unknown encoding, then a known one", "<meta charset=x-klingon><meta charset=koi8-r>",
       "koi8-r"},
      {"unknown encoding only", "<meta charset=x-klingon>\xE9", "windows-1252"},
      {"declared UTF-8 on invalid bytes", "<meta charset=utf-8>caf\xE9", "UTF-8"},
      {"Latin-1 read as windows-1252", "<meta charset=iso-8859-1>caf\xC3\xA9", "windows-1252"},
      {"US-ASCII read as windows-1252", "<meta charset=us-ascii>", "windows-1252"},
      {"Latin-5 read as windows-1254", "<meta charset=latin5>", "windows-1254"},
      {"GB2312 read as GBK", "<meta charset=gb2312>", "GBK"},
      {"UTF-16 declared in ASCII is UTF-8", "<meta charset=utf-16>\xE9", "UTF-8"},
      // Where browsers do not look.
      {"not a meta element", "<metadata charset=koi8-r>\xE9", "windows-1252"},
      {"inside a comment", "<!-- <meta charset=koi8-r> -->\xE9", "windows-1252"},
      {"after a comment that closes at once", "<!--><meta charset=koi8-r>", "koi8-r"},
      {"inside another element's attribute", "<a title=\"<meta charset=koi8-r>\">\xE9",
       "windows-1252"},
      {"after a processing instruction", "<?xml version=\"1.0\"?><meta charset=koi8-r>", "koi8-r"},
      {"inside a processing instruction", "<?x <meta charset=koi8-r>\xE9", "windows-1252"},
      {"inside an unclosed comment", "<!-- <meta charset=koi8-r>", "UTF-8"},
      {"past the first 1024 bytes", Padding(1024) + "<meta charset=koi8-r>", "UTF-8"},
      {"ending in the 1024th byte", Padding(1024 - 21) + "<meta charset=koi8-r>", "koi8-r"},
      {"cut by the 1024-byte limit", Padding(1024 - 20) + "<meta charset=koi8-r>", "UTF-8"},
      // A byte-order mark comes first.
      {"UTF-8 mark over a declaration", "\xEF\xBB\xBF<meta charset=koi8-r>caf\xC3\xA9", "UTF-8"},
      {"UTF-16 big-endian mark", "\xFE\xFF\x00<", "UTF-16BE"},
      {"UTF-16 little-endian mark", "\xFF\xFE<", "UTF-16LE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageEncoding(c.page, Known), c.encoding) << c.name;
  }
}

TEST(PageEncoding, UnknownLabelsAreSkippedAndEmptyOnesNeverAsked) {
  std::set<std::string> asked;
  // Accepts a single name and notes each one it is asked about, so the test can see labels after
  // they were trimmed and lowered.
  const EncodingKnown recording = [&asked](const std::string& name) {
    asked.insert(name);
    return name == "koi8-r";
  };
  EXPECT_EQ(DeclaredEncoding("<meta charset=' Shift_JIS '><meta charset=KOI8-R>", recording),
            "koi8-r");
  // Both labels were asked, the refused one included. The set tells which names came up, not how
  // often.
  EXPECT_EQ(asked, (std::set<std::string>{"shift_jis", "koi8-r"}));
  // An empty result means that no usable declaration was found.
  EXPECT_EQ(DeclaredEncoding("<meta charset=\"\">", recording), "");
}

TEST(IsValidUtf8, AcceptsWellFormedSequencesOnly) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // Well-formed cases sit at the edges of each sequence length, and the broken ones just beyond:
  // \xE0\xA0\x80 is U+0800, while \xE0\x9F\xBF would spell U+07FF in three bytes and is overlong.
  // Lengths around eight matter because ASCII is passed over in steps of eight bytes; in
  // "1234567\xC3" the broken byte is the last of such a step.
  const Case cases[] = {
      {"", true},
      {"plain ASCII longer than eight bytes", true},
      {"\x7F", true},
      {"\xC2\x80", true},          // U+0080, the first two-byte character
      {"\xDF\xBF", true},          // U+07FF
      {"\xE0\xA0\x80", true},      // U+0800
      {"\xED\x9F\xBF", true},      // U+D7FF, just below the surrogates
      {"\xEE\x80\x80", true},      // U+E000, just above them
      {"\xF0\x90\x80\x80", true},  // U+10000
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF, the last character
      {"12345678\xC3\xA9"
       "12345678",
       true},               // a character between two ASCII runs
      {"\x80", false},      // a continuation byte alone
      {"\xC0\x80", false},  // overlong forms
      {"\xC1\xBF", false},
      {"\xE0\x9F\xBF", false},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xED\xA0\x80", false},      // a surrogate half
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"\xE2\x82", false},     // cut off at the end
      {"\xE2\x82x", false},    // cut off by ASCII
      {"1234567\xC3", false},  // cut off in the last of eight bytes
  };
  for (const Case& c : cases) {
    std::string shown;
    // unsigned char makes \xC3 print as 195; where plain char is signed it would come out as -61.
    for (unsigned char byte : c.bytes) {
      shown += std::to_string(byte) + " ";
    }
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << "bytes " << shown;
    // The pass that also counts characters finds the same first broken byte.
    EXPECT_EQ(ReadUtf8(c.bytes).validLength, ValidUtf8Length(c.bytes)) << "bytes " << shown;
  }
}

}  // namespace
}  // namespace bidquill
