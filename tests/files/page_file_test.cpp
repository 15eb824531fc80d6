#include "files/page_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/errors.h"
#include "support/file_error_of.h"
#include "support/platform.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::CurrentDirectory;
using testing::Fault;
using testing::FileErrorOf;
using testing::FolderEntries;
using testing::ReadBytes;
using testing::ReasonFor;
using testing::TempFolder;

using Names = std::vector<std::string>;

TEST(PageFileTest, NewFileHoldsExactlyThePage) {
  const TempFolder folder;
  const std::string page = "<html>\r\n\x82\xA0 caf\xE9\r\n</html>";
  WritePageFile(folder / "lotvane.html", page);
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"), page);
  EXPECT_EQ(FolderEntries(folder.path()), Names{"lotvane.html"});
}

TEST(PageFileTest, ReplacesLongerOldPage) {
  const TempFolder folder;
  const auto file = folder.WriteFile("lotvane.html", std::string(100000, 'o'));
  WritePageFile(file, "short");
  EXPECT_EQ(ReadBytes(file), "short");
  EXPECT_EQ(FolderEntries(folder.path()), Names{"lotvane.html"});
}

// Each case leaves the folder exactly as it was: no page, no temporary file, the old page kept.
TEST(PageFileTest, PageThatCannotBeCreatedIsReportedWithItsAbsolutePath) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&)> arrange;
    std::filesystem::path target;  // as given, relative to the folder
    std::filesystem::path shown;   // in the message, relative to the folder
    Fault reason;
  };
  const Case cases[] = {
      {"a folder stands in its place",
       [](const TempFolder& f) { std::filesystem::create_directory(f / "lotvane.html"); },
       "lotvane.html", "lotvane.html", Fault::kFolderInTheWay},
      {"output folder missing", [](const TempFolder&) {}, "./gone/../missing/lotvane.html",
       std::filesystem::path("missing") / "lotvane.html", Fault::kNoSuchFolder},
      {"output folder is a file", [](const TempFolder& f) { f.WriteFile("plain", "x"); },
       "plain/lotvane.html", std::filesystem::path("plain") / "lotvane.html",
       Fault::kFileForFolder},
      {"existing page is read-only",
       [](const TempFolder& f) {
         std::filesystem::permissions(f.WriteFile("lotvane.html", "old page"),
                                      std::filesystem::perms(0444));
       },
       "lotvane.html", "lotvane.html", Fault::kReadOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    c.arrange(folder);
    const auto before = FolderEntries(folder.path());
    const bool hadPage = std::filesystem::is_regular_file(folder / "lotvane.html");

    const CurrentDirectory inFolder(folder.path());
    EXPECT_EQ(FileErrorOf([&] { WritePageFile(c.target, "new page"); }),
              "Cannot create file \"" + (folder.path() / c.shown).string() + "\". " +
                  ReasonFor(c.reason));
    EXPECT_EQ(FolderEntries(folder.path()), before);
    if (hadPage) {
      EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "old page");
    }
  }
}

// A stop asked for before the new page has taken the old one's place leaves the folder as it was.
TEST(PageFileTest, StopLeavesThePreviousPageAndNoTemporaryFile) {
  std::stop_source source;
  source.request_stop();
  for (const bool hadPage : {true, false}) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{9} << 20}) {
      SCOPED_TRACE(std::to_string(size) + (hadPage ? " bytes over a previous page" : " bytes"));
      const TempFolder folder;
      if (hadPage) {
        folder.WriteFile("lotvane.html", "previous page");
      }
      const auto before = FolderEntries(folder.path());
      EXPECT_THROW(
          WritePageFile(folder / "lotvane.html", std::string(size, 'p'), source.get_token()),
          BuildCancelled);
      EXPECT_EQ(FolderEntries(folder.path()), before);
      if (hadPage) {
        EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "previous page");
      }
    }
  }
}

// A stop that comes while the page is being written or flushed, at moments spread over a save:
// the old page stays, or the new one is whole in its place; no temporary file is left either
// way, even when the flush the stop did not wait for ends later.
TEST(PageFileTest, StopDuringTheSaveLeavesOneWholePageAndNoTemporaryFile) {
  const std::string page(std::size_t{24} << 20, 'n');
  for (const int afterMs : {0, 2, 5, 10, 20, 40, 80}) {
    SCOPED_TRACE("stop after " + std::to_string(afterMs) + " ms");
    const TempFolder folder;
    const auto file = folder.WriteFile("lotvane.html", "previous page");
    std::stop_source source;
    bool cancelled = false;
    {
      std::jthread save([&] {
        try {
          WritePageFile(file, page, source.get_token());
        } catch (const BuildCancelled&) {
          cancelled = true;
        }
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
      source.request_stop();
    }
    EXPECT_EQ(FolderEntries(folder.path()), Names{"lotvane.html"});
    const std::string saved = ReadBytes(file);
    EXPECT_TRUE(saved == (cancelled ? "previous page" : page))
        << (cancelled ? "cancelled" : "saved") << ", " << saved.size() << " bytes in the file";
  }
}

}  // namespace
}  // namespace bidquill
