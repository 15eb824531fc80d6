// The page build run against files that other Windows processes hold open.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "page_build_fixture.h"
#include "support/file_error_of.h"
#include "support/open_in_other_process.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::FileErrorOf;
using testing::FolderEntries;
using testing::OpenInOtherProcess;
using testing::OpenMode;
using testing::PageBuildTest;
using testing::ReadBytes;

using Names = std::vector<std::string>;

// Whatever stops the run, the page saved by the previous run stays as it was, and no other file
// is left beside it.
TEST_F(PageBuildTest, PreviousPageIsKeptOnAnyFailure) {
  struct Case {
    const char* name;
    bool holdTemplate;  // else the page is held
    OpenMode held;
    const char* message;  // how the message begins, before the file's path
    bool shown;
  };
  const Case cases[] = {
      {"template held without read sharing", true, {GENERIC_READ, 0}, "Cannot open file", false},
      {"template held for writing",
       true,
       {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
       "Cannot open file",
       false},
      {"page held without delete sharing",
       false,
       {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE},
       "Cannot create file",
       true},
  };
  const auto file = templates_.WriteFile("t.html", "new %name%");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    output_.WriteFile("lotvane.html", "old page");
    shown_.clear();
    const std::filesystem::path held = c.holdTemplate ? file : Page();
    const OpenInOtherProcess holder(held, c.held);

    // The reasons themselves are checked where the files are read and written.
    const std::string message = FileErrorOf([&] { Build(ListingFor(file, "lamp")); });
    const std::string prefix = std::string(c.message) + " \"" + held.string() + "\". ";
    EXPECT_EQ(message.substr(0, prefix.size()), prefix);
    EXPECT_GT(message.size(), prefix.size());
    EXPECT_EQ(shown_, c.shown ? Names{"new lamp"} : Names{});
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(ReadBytes(Page()), "old page");
    EXPECT_EQ(FolderEntries(output_.path()), Names{"lotvane.html"});
  }
}

}  // namespace
}  // namespace bidquill
