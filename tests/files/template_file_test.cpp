#include "files/template_file.h"

#include <gtest/gtest.h>

#include <random>
#include <stop_token>
#include <string>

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
