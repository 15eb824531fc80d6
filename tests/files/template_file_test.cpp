#include "files/template_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "support/file_error_of.h"
#include "support/platform.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::CurrentDirectory;
using testing::Fault;
using testing::FileErrorOf;
using testing::ReasonFor;
using testing::TempFolder;

using namespace std::string_literals;

// Every case goes through a real file, so the read and the conversion are checked together.
TEST(TemplateFileTest, LineBreaksBecomeCrLfAndTextEndsAtFirstZeroByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"empty file", "", ""},
      {"LF only", "<p>\none\n</p>\n", "<p>\r\none\r\n</p>\r\n"},
      {"CR only", "<p>\rone\r</p>", "<p>\r\none\r\n</p>"},
      {"CR LF stays", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"LF CR gives two breaks", "a\n\rb", "a\r\n\r\nb"},
      {"mixed run of breaks", "\r\r\n\n\n\r", "\r\n\r\n\r\n\r\n\r\n"},
      {"break first and last", "\nx\r", "\r\nx\r\n"},
      {"no break at the end stays so", "x\r\ny", "x\r\ny"},
      {"zero byte cuts", "ab\0cd\n"s, "ab"},
      {"zero byte first", "\0abc"s, ""},
      {"CR cut off from its LF is lone", "a\r\0\nb"s, "a\r\n"},
      {"bytes above 0x7F kept", "\x82\xA0\x83\x4E\n\xE3\x81\x82\r\xFF\xFE%name%\x81\x40\r\n",
       "\x82\xA0\x83\x4E\r\n\xE3\x81\x82\r\n\xFF\xFE%name%\x81\x40\r\n"},
  };
  const TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadTemplateFile(folder.WriteFile("t.html", c.bytes)), c.expected);
  }
}

// A file much larger than any read buffer comes back whole and in order.
TEST(TemplateFileTest, ReadsLargeFileCompletely) {
  std::mt19937 random(7);
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  for (auto& byte : bytes) {
    // Any byte but zero, CR and LF, so the text must come back unchanged.
    do {
      byte = static_cast<char>(random() & 0xFF);
    } while (byte == '\0' || byte == '\r' || byte == '\n');
  }
  const TempFolder folder;
  EXPECT_EQ(ReadTemplateFile(folder.WriteFile("big.html", bytes)), bytes);
}

// The straightforward conversion, a byte at a time.
std::string ConvertedByteByByte(std::string_view bytes) {
  std::string text;
  for (std::size_t at = 0; at < bytes.size() && bytes[at] != '\0'; ++at) {
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
      text += "\r\n";
      ++at;
    } else if (bytes[at] == '\r' || bytes[at] == '\n') {
      text += "\r\n";
    } else {
      text += bytes[at];
    }
  }
  return text;
}

// Large texts are converted a part at a time: breaks of every kind on either side of every
// mebibyte boundary, a pair cut in two by one among them, come out as from the plain conversion.
TEST(TemplateFileTest, BreaksAroundPartBoundariesConvertAsAnywhereElse) {
  std::mt19937 random(11);
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const std::string_view kinds[] = {"\r", "\n", "\r\n", "\n\r", "\r\r\n"};
  std::string bytes(9 * kMiB, 'x');
  for (std::size_t boundary = kMiB; boundary < bytes.size(); boundary += kMiB) {
    for (std::size_t at = boundary - 3; at <= boundary + 1; at += 2) {
      const std::string_view kind = kinds[random() % std::size(kinds)];
      bytes.replace(at, kind.size(), kind);
    }
  }
  // Compared by where they first differ: a difference in megabytes of text is no help to print.
  const std::string expected = ConvertedByteByByte(bytes);
  const auto difference = [&expected](const std::string& text) -> std::string {
    if (text == expected) {
      return "none";
    }
    const auto at = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first;
    return "from byte " + std::to_string(at - text.begin()) + " of " + std::to_string(text.size());
  };
  EXPECT_EQ(difference(ToWorkText(bytes)), "none");
  const TempFolder folder;
  EXPECT_EQ(difference(ReadTemplateFile(folder.WriteFile("t.html", bytes))), "none");
}

TEST(TemplateFileTest, StopRequestEndsTheConversion) {
  std::stop_source source;
  source.request_stop();
  EXPECT_THROW(ToWorkText(std::string(std::size_t{9} << 20, '\n'), source.get_token()),
               BuildCancelled);
}

TEST(TemplateFileTest, StopRequestEndsTheRead) {
  std::stop_source source;
  source.request_stop();
  const TempFolder folder;
  const auto file = folder.WriteFile("big.html", std::string(std::size_t{9} << 20, 'x'));
  EXPECT_THROW(ReadTemplateFile(file, source.get_token()), BuildCancelled);
}

TEST(TemplateFileTest, MissingFileNamesItsAbsolutePath) {
  const TempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  const CurrentDirectory inFolder(folder.path());
  EXPECT_EQ(FileErrorOf([] { ReadTemplateFile("./sub/../gone.html"); }),
            "Cannot open file \"" + (folder / "gone.html").string() + "\". " +
                ReasonFor(Fault::kNoSuchFile));
}

}  // namespace
}  // namespace bidquill
