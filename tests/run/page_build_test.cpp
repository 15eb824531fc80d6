/*
 * Checks a page build from the outside: which messages and pages reach the callbacks, in what
 * order, and which files remain in the folders afterwards. Most tests write a template, build
 * through the fixture and compare the recorded output with the bytes of lotvane.html. The order
 * they hold the build to is expand, show, then save, so a late failure or stop can leave a page
 * shown but not saved. The last test calls BuildPage itself, which takes no folder, and therefore
 * protects the file beside the test program.
 */
#include "run/page_build.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "files/file_error.h"
#include "page_build_fixture.h"
#include "support/platform.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::CurrentDirectory;
using testing::Fault;
using testing::FolderEntries;
using testing::PageBuildTest;
using testing::ReadBytes;
using testing::ReasonFor;
using testing::TestProgramFolder;

using Names = std::vector<std::string>;

constexpr const char* kNoTemplate = "You must select a template";

TEST_F(PageBuildTest, ShowsAndSavesTheExpandedPageWithCrLfBreaks) {
  const auto file = templates_.WriteFile("t.html", "<html>\n<h1>%name%</h1>\n</html>");
  Build(ListingFor(file, "Brass lamp"));
  // The template has bare line feeds, and the same CR LF text is expected both on show and in the
  // file.
  const std::string page = "<html>\r\n<h1>Brass lamp</h1>\r\n</html>";
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(shown_, Names{page});
  EXPECT_EQ(ReadBytes(Page()), page);
  // Listing both folders also proves that no helper file stays behind.
  EXPECT_EQ(FolderEntries(output_.path()), Names{"lotvane.html"});
  EXPECT_EQ(FolderEntries(templates_.path()), Names{"t.html"});
}

TEST_F(PageBuildTest, PageIsShownBeforeTheFileIsWritten) {
  const auto file = templates_.WriteFile("t.html", "new %name%");
  // The round without a page has to come first, since each build leaves lotvane.html in the
  // folder.
  for (const bool hadPage : {false, true}) {
    SCOPED_TRACE(hadPage ? "old page present" : "no page yet");
    if (hadPage) {
      output_.WriteFile("lotvane.html", "old page");
    }
    // Stays empty if the hook never runs, which then matches neither expected text.
    std::optional<std::string> atShow;
    onShow_ = [&] { atShow = std::filesystem::exists(Page()) ? ReadBytes(Page()) : "(no file)"; };
    Build(ListingFor(file, "lamp"));
    EXPECT_EQ(atShow, hadPage ? "old page" : "(no file)");
    EXPECT_EQ(ReadBytes(Page()), "new lamp");
  }
}

// A stop asked for once the page is made, in the last report of the expansion's progress, shows
// nothing; one asked for while the page is shown keeps the previous page file.
TEST_F(PageBuildTest, StopAfterThePageIsMadeKeepsThePreviousPageFile) {
  const auto file = templates_.WriteFile("t.html", "new %name%");
  // Written once for both rounds: the second relies on the first stopped build having left it
  // alone.
  output_.WriteFile("lotvane.html", "old page");
  for (const bool whileShown : {false, true}) {
    SCOPED_TRACE(whileShown ? "while the page is shown" : "in the last progress report");
    shown_.clear();
    // A stop request cannot be withdrawn, so each round needs its own source.
    std::stop_source source;
    const auto stopAtTheEnd = [&](std::size_t done, std::size_t total) {
      if (!whileShown && done == total) {
        source.request_stop();
      }
    };
    onShow_ = [&] {
      if (whileShown) {
        source.request_stop();
      }
    };
    EXPECT_THROW(
        BuildIn(ListingFor(file, "lamp"), output_.path(), source.get_token(), stopAtTheEnd),
        BuildCancelled);
    // The hook only requests the stop and returns, so the fixture still records the page in that
    // round.
    EXPECT_EQ(shown_, whileShown ? Names{"new lamp"} : Names{});
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(ReadBytes(Page()), "old page");
    EXPECT_EQ(FolderEntries(output_.path()), Names{"lotvane.html"});
  }
}

TEST_F(PageBuildTest, StopBeforeTheRunStartsShowsAndSavesNothing) {
  const auto file = templates_.WriteFile("t.html", "<p>%name%</p>");
  std::stop_source source;
  source.request_stop();
  EXPECT_THROW(BuildIn(ListingFor(file, "Lamp"), output_.path(), source.get_token()),
               BuildCancelled);
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(FolderEntries(output_.path()).empty());
}

TEST_F(PageBuildTest, PathNamingNoFileAsksForATemplateAndChangesNothing) {
  const auto file = templates_.WriteFile("t.html", "%name%");
  std::filesystem::create_directory(templates_ / "folder");
  output_.WriteFile("lotvane.html", "old page");
  // No path, a folder, a missing file, and a file name with a trailing slash, which asks for a
  // folder where there is a file.
  const std::string paths[] = {
      "",
      (templates_ / "folder").string(),
      (templates_ / "missing.html").string(),
      file.string() + "/",
  };
  for (const auto& path : paths) {
    SCOPED_TRACE("path \"" + path + "\"");
    errors_.clear();
    TListing listing;
    listing.TemplatePath = path;
    Build(listing);
    EXPECT_EQ(errors_, Names{kNoTemplate});
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(ReadBytes(Page()), "old page");
    EXPECT_EQ(FolderEntries(output_.path()), Names{"lotvane.html"});
  }
}

TEST_F(PageBuildTest, EmptyTemplateShowsAndSavesAnEmptyPage) {
  output_.WriteFile("lotvane.html", "old page");
  Build(ListingFor(templates_.WriteFile("empty.html", ""), "x"));
  EXPECT_TRUE(errors_.empty());
  // One page without text, as opposed to Names{}, which would mean that nothing was shown.
  EXPECT_EQ(shown_, Names{""});
  EXPECT_TRUE(std::filesystem::is_regular_file(Page()));
  EXPECT_EQ(ReadBytes(Page()), "");
}

TEST_F(PageBuildTest, SecondBuildReplacesTheFirstPage) {
  const auto file = templates_.WriteFile("t.html", "[%name%]");
  Build(ListingFor(file, "a rather long first name"));
  // The second page has 3 bytes and the first 26, so a file overwritten without being shortened
  // would show the leftover bytes.
  Build(ListingFor(file, "B"));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(shown_, (Names{"[a rather long first name]", "[B]"}));
  EXPECT_EQ(ReadBytes(Page()), "[B]");
  EXPECT_EQ(FolderEntries(output_.path()), Names{"lotvane.html"});
}

TEST_F(PageBuildTest, RelativeTemplatePathIsTakenFromTheCurrentDirectory) {
  templates_.WriteFile("t.html", "%name%\n");
  std::filesystem::create_directory(templates_ / "sub");
  // From "sub", the path "../t.html" leads to the template one level up.
  const CurrentDirectory inSub(templates_ / "sub");
  Build(ListingFor("../t.html", "vase"));
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(ReadBytes(Page()), "vase\r\n");
  EXPECT_EQ(FolderEntries(templates_ / "sub"), Names{});
}

TEST_F(PageBuildTest, PageThatCannotBeSavedIsStillShown) {
  const auto file = templates_.WriteFile("t.html", "%name%");
  try {
    // The folder is never created, so saving fails after the page has been shown.
    BuildIn(ListingFor(file, "kettle"), output_ / "missing");
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(),
                 ("Cannot create file \"" + (output_ / "missing" / "lotvane.html").string() +
                  "\". " + ReasonFor(Fault::kNoSuchFolder))
                     .c_str());
  }
  EXPECT_EQ(shown_, Names{"kettle"});
}

// Puts back whatever "lotvane.html" beside the test program held before the test.
class RestorePageBesideProgram {
 public:
  explicit RestorePageBesideProgram(std::filesystem::path page) : page_(std::move(page)) {
    if (std::filesystem::exists(page_)) {
      previous_ = ReadBytes(page_);
    }
  }
  ~RestorePageBesideProgram() {
    // With an error code, remove does not throw, which would end the program if it happened in
    // this destructor.
    std::error_code error;
    std::filesystem::remove(page_, error);
    // An optional tells a page that was empty, which is written back, from no page at all, which
    // stays removed.
    if (previous_) {
      // Binary mode keeps Windows from turning the line feeds of the saved bytes into CR LF again.
      std::ofstream(page_, std::ios::binary) << *previous_;
    }
  }

 private:
  std::filesystem::path page_;
  std::optional<std::string> previous_;
};

TEST_F(PageBuildTest, BuildPageSavesBesideTheRunningProgramNotInTheCurrentDirectory) {
  const auto page = TestProgramFolder() / "lotvane.html";
  // Must be made before the build, while the earlier file is still there to be read.
  const RestorePageBesideProgram restore(page);
  const auto file = templates_.WriteFile("t.html", "<i>%name%</i>\n");
  // Lets "t.html" be found by its bare name, and makes this the folder where a page saved to the
  // current directory would appear.
  const CurrentDirectory inTemplates(templates_.path());

  BuildPage(
      ListingFor("t.html", "beside"),
      [this](const std::string& message) { errors_.push_back(message); },
      [this](const std::string& shown) { shown_.push_back(shown); });

  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(ReadBytes(page), "<i>beside</i>\r\n");
  EXPECT_EQ(FolderEntries(templates_.path()), Names{"t.html"});
}

}  // namespace
}  // namespace bidquill
