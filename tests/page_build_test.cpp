/*
 * Runs whole page builds, from a template file and a listing to a saved lotvane.html, and checks
 * what is reported, shown and left on disk. The expected order is fixed: a path that names no file
 * gives a message and ends the build, a template that cannot be opened throws FileError before
 * anything is shown, and the page is shown before it is saved, so a failed save still leaves it
 * shown. The fixture records messages and pages through the two callbacks it passes to
 * BuildPageInFolder. Listing the folders afterwards catches stray files.
 */
#include "pagegen/page_build.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>

#include <cstdint>
#endif

#include "pagegen/file_error.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::CurrentDirectory;
using testing::FolderEntries;
using testing::LockInOtherProcess;
using testing::ReadBytes;
using testing::TempFolder;

using Names = std::vector<std::string>;

constexpr const char* kNoTemplate = "You must select a template";

// A template folder, a separate output folder, and a record of what the run reported.
class PageBuildTest : public ::testing::Test {
 protected:
  // Sets just the two fields these tests need: TemplatePath finds the file and ItemName replaces
  // "%name%". The rest keep their defaults.
  TListing ListingFor(const std::filesystem::path& templatePath, const std::string& name) const {
    TListing listing;
    listing.TemplatePath = templatePath.string();
    listing.ItemName = name;
    return listing;
  }

  void Build(const TListing& listing) { BuildIn(listing, output_.path()); }

  // Both records grow with each build of a test, so a test that builds repeatedly must either
  // expect all entries or clear them. A FileError is not caught here and reaches the test.
  void BuildIn(const TListing& listing, const std::filesystem::path& folder) {
    BuildPageInFolder(
        listing, [this](const std::string& message) { errors_.push_back(message); },
        [this](const std::string& page) {
          // Calling an empty std::function would throw, and most tests set none. The hook runs
          // before the page is recorded.
          if (onShow_) {
            onShow_();
          }
          shown_.push_back(page);
        },
        folder);
  }

  std::filesystem::path Page() const { return output_ / "lotvane.html"; }

  TempFolder templates_;
  TempFolder output_;
  std::vector<std::string> errors_;
  std::vector<std::string> shown_;
  std::function<void()> onShow_;  // runs inside ShowSource
};

TEST_F(PageBuildTest, ShowsAndSavesTheExpandedPageWithCrLfBreaks) {
  const auto file = templates_.WriteFile("t.html", "<html>\n<h1>%name%</h1>\n</html>");
  Build(ListingFor(file, "Brass lamp"));
  // Both breaks of the template turn from "\n" into "\r\n"; the last line had none and gets none.
  const std::string page = "<html>\r\n<h1>Brass lamp</h1>\r\n</html>";
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(shown_, Names{page});
  EXPECT_EQ(ReadBytes(Page()), page);
  EXPECT_EQ(FolderEntries(output_.path()), Names{"lotvane.html"});
  EXPECT_EQ(FolderEntries(templates_.path()), Names{"t.html"});
}

TEST_F(PageBuildTest, PageIsShownBeforeTheFileIsWritten) {
  const auto file = templates_.WriteFile("t.html", "new %name%");
  for (const bool hadPage : {false, true}) {
    SCOPED_TRACE(hadPage ? "old page present" : "no page yet");
    if (hadPage) {
      // The first round leaves "new lamp" in the folder, so the old page is written over it here.
      output_.WriteFile("lotvane.html", "old page");
    }
    // Stays without a value if the page is never shown, which then fails the comparison below.
    std::optional<std::string> atShow;
    // Holds a reference to this round's `atShow`, so it has to be set again before the next build.
    onShow_ = [&] { atShow = std::filesystem::exists(Page()) ? ReadBytes(Page()) : "(no file)"; };
    Build(ListingFor(file, "lamp"));
    EXPECT_EQ(atShow, hadPage ? "old page" : "(no file)");
    EXPECT_EQ(ReadBytes(Page()), "new lamp");
  }
}

TEST_F(PageBuildTest, PathNamingNoFileAsksForATemplateAndChangesNothing) {
  const auto file = templates_.WriteFile("t.html", "%name%");
  std::filesystem::create_directory(templates_ / "folder");
  // The link exists but its target does not, so the path must be judged by what it leads to.
  std::filesystem::create_symlink("gone.html", templates_ / "dangling.html");
  output_.WriteFile("lotvane.html", "old page");
  // The last path adds a slash to a real file, which makes it name a folder that is not there.
  const std::string paths[] = {
      "",
      (templates_ / "folder").string(),
      (templates_ / "missing.html").string(),
      (templates_ / "dangling.html").string(),
      file.string() + "/",
  };
  for (const auto& path : paths) {
    SCOPED_TRACE("path \"" + path + "\"");
    // Cleared so that each path must give exactly one message. `shown_` is not cleared, as it has
    // to stay empty throughout.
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

TEST_F(PageBuildTest, LinkToATemplateFileIsAccepted) {
  templates_.WriteFile("real.html", "<b>%name%</b>");
  // The target is relative and resolves from the link's own folder, not from the current
  // directory.
  std::filesystem::create_symlink("real.html", templates_ / "link.html");
  Build(ListingFor(templates_ / "link.html", "clock"));
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(ReadBytes(Page()), "<b>clock</b>");
}

TEST_F(PageBuildTest, EmptyTemplateShowsAndSavesAnEmptyPage) {
  output_.WriteFile("lotvane.html", "old page");
  Build(ListingFor(templates_.WriteFile("empty.html", ""), "x"));
  EXPECT_TRUE(errors_.empty());
  // One page that is empty, not no page: an empty template is valid, unlike an empty path.
  EXPECT_EQ(shown_, Names{""});
  EXPECT_TRUE(std::filesystem::is_regular_file(Page()));
  EXPECT_EQ(ReadBytes(Page()), "");
}

TEST_F(PageBuildTest, SecondBuildReplacesTheFirstPage) {
  const auto file = templates_.WriteFile("t.html", "[%name%]");
  Build(ListingFor(file, "a rather long first name"));
  Build(ListingFor(file, "B"));
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(shown_, (Names{"[a rather long first name]", "[B]"}));
  // The first page has 26 bytes and the second 3, so any remains of the longer one would show
  // here.
  EXPECT_EQ(ReadBytes(Page()), "[B]");
  EXPECT_EQ(FolderEntries(output_.path()), Names{"lotvane.html"});
}

TEST_F(PageBuildTest, RelativeTemplatePathIsTakenFromTheCurrentDirectory) {
  templates_.WriteFile("t.html", "%name%\n");
  std::filesystem::create_directory(templates_ / "sub");
  const CurrentDirectory inSub(templates_ / "sub");
  Build(ListingFor("../t.html", "vase"));
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(ReadBytes(Page()), "vase\r\n");
  // The current directory serves to find the template but must not receive the page.
  EXPECT_EQ(FolderEntries(templates_ / "sub"), Names{});
}

TEST_F(PageBuildTest, TemplateThatCannotBeOpenedEndsTheRunBeforeAnythingIsShown) {
  const auto file = templates_.WriteFile("t.html", "%name%");
  // The folder has to exist for "sub/.." to lead anywhere on disk.
  std::filesystem::create_directory(templates_ / "sub");
  const CurrentDirectory inFolder(templates_.path());
  const LockInOtherProcess lock(file, LockInOtherProcess::Kind::kExclusive);
  try {
    Build(ListingFor("sub/../t.html", "x"));
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    // The path was given as "sub/../t.html", but the message must show it absolute and without the
    // detour. EWOULDBLOCK means that the build gives up at once instead of waiting for the lock.
    EXPECT_STREQ(
        error.what(),
        ("Cannot open file \"" + file.string() + "\". " + std::strerror(EWOULDBLOCK)).c_str());
  }
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(FolderEntries(output_.path()), Names{});
}

TEST_F(PageBuildTest, PageThatCannotBeSavedIsStillShown) {
  const auto file = templates_.WriteFile("t.html", "%name%");
  try {
    // The output folder does not exist, and the build must report that rather than create it.
    BuildIn(ListingFor(file, "kettle"), output_ / "missing");
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(),
                 ("Cannot create file \"" + (output_ / "missing" / "lotvane.html").string() +
                  "\". " + std::strerror(ENOENT))
                     .c_str());
  }
  EXPECT_EQ(shown_, Names{"kettle"});
}

// The folder of this test program, found independently of the code under test.
std::filesystem::path TestProgramFolder() {
#ifdef __APPLE__
  char buffer[4096];
  std::uint32_t size = sizeof buffer;
  _NSGetExecutablePath(buffer, &size);
  // The path from the system may contain links or dots; canonical resolves them so that it can be
  // compared with other paths.
  return std::filesystem::canonical(buffer).parent_path();
#else
  // On Linux this link leads to the running executable.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

// Puts back whatever "lotvane.html" beside the test program held before the test.
class RestorePageBesideProgram {
 public:
  // The body uses `page_` because `page` has been moved from. `previous_` without a value means
  // that there was no file, which differs from a file that was empty.
  explicit RestorePageBesideProgram(std::filesystem::path page) : page_(std::move(page)) {
    if (std::filesystem::exists(page_)) {
      previous_ = ReadBytes(page_);
    }
  }
  ~RestorePageBesideProgram() {
    // With an error code, remove reports a failure without throwing; an exception leaving a
    // destructor would end the program.
    std::error_code error;
    std::filesystem::remove(page_, error);
    if (previous_) {
      std::ofstream(page_, std::ios::binary) << *previous_;
    }
  }

 private:
  std::filesystem::path page_;
  std::optional<std::string> previous_;
};

TEST_F(PageBuildTest, BuildPageSavesBesideTheRunningProgramNotInTheCurrentDirectory) {
  const auto page = TestProgramFolder() / "lotvane.html";
  // Declared before the build, so the old page is put back even if the build throws.
  const RestorePageBesideProgram restore(page);
  const auto file = templates_.WriteFile("t.html", "<i>%name%</i>\n");
  const CurrentDirectory inTemplates(templates_.path());

  // Called directly because the fixture's helpers choose the folder, and here BuildPage must
  // choose it itself.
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
