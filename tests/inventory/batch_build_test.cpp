/*
 * Checks that building many pages in one batch gives the same files as building them singly, and
 * that failures and a stop request leave the output folder in a clean state. The BatchBuildTest
 * cases make listings from one small template, hand them over as jobs that point to them, and
 * compare the returned outcomes with what is on disk. The BatchSaveTest cases drive the saving
 * step directly: a page is staged, added to the group, and then either committed or discarded with
 * it.
 */
#include "inventory/batch_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/batch_save.h"
#include "files/os_files.h"
#include "run/page_build.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::FolderEntries;
using testing::ReadBytes;
using testing::TempFolder;
using Names = std::vector<std::string>;

// Passed to the builder as its test for encoding names. The comparison is exact, so "utf-8" in
// small letters would not be known.
bool KnowsTheUsual(const std::string& name) {
  return name == "UTF-8" || name == "windows-1252";
}

// Each test gets its own temporary folder with the template inside, so output files of one test
// cannot be seen by another.
class BatchBuildTest : public ::testing::Test {
 protected:
  // Gives a listing that builds without findings; tests change single fields to provoke a failure
  // or a finding. The picture link is https for that reason, since an http one is reported as
  // insecure.
  TListing Listing(const std::string& name) const {
    TListing listing;
    listing.TemplatePath = templateFile_.string();
    listing.ItemName = name;
    listing.PictureLinks = {"https://example.com/1.jpg"};
    listing.BgColorCode = "#FFFFFF";
    listing.TextColorCode = "#000000";
    listing.LinkColorCode = "#0000FF";
    return listing;
  }

  // Must stay declared before templateFile_: members are initialised in the order of declaration,
  // and the template is written into this folder.
  TempFolder folder_;
  std::filesystem::path templateFile_ = folder_.WriteFile(
      "t.html", "<html>\n%body%<h1>%name%</h1><img src=\"%picture%\">\n</body></html>\n");
};

// The page saved by the batch is the page "Build Page" saves for the same listing.
TEST_F(BatchBuildTest, PageIsTheOneTheWindowsRunSaves) {
  // The name carries non-ASCII text, markup, an entity and a placeholder of its own, so any
  // difference in how the two ways encode or substitute text would show in the bytes.
  TListing listing = Listing("Öllampe <b>&amp;</b> %email%");
  listing.EMailAddress = "me@example.com";
  listing.Description = "a\r\nb";
  listing.UseBackgroundImage = true;
  listing.BackgroundImage = "paper.gif";
  std::filesystem::create_directory(folder_ / "window");
  // The two callbacks ignore what they are told; only the saved file matters here. It gets the
  // fixed name lotvane.html in the given folder.
  BuildPageInFolder(
      listing, [](const std::string&) {}, [](const std::string&) {}, folder_ / "window");
  const PageOutcome outcome = BuildPageFile({&listing, folder_ / "batch.html"}, KnowsTheUsual);
  EXPECT_EQ(outcome.status, PageOutcome::Status::kBuilt);
  EXPECT_EQ(ReadBytes(folder_ / "batch.html"), ReadBytes(folder_ / "window" / "lotvane.html"));
}

TEST_F(BatchBuildTest, FailingRowIsToldAndTheOthersAreBuilt) {
  std::filesystem::create_directory(folder_ / "out");
  // A folder where the second page should go: that page cannot be saved.
  std::filesystem::create_directory(folder_ / "out" / "2.html");
  TListing noTemplate = Listing("three");
  noTemplate.TemplatePath = (folder_ / "missing.html").string();
  TListing withFinding = Listing("four");
  withFinding.PictureLinks = {"http://example.com/insecure.jpg"};
  // The jobs hold pointers to these listings, so the listings have to outlive the call to
  // BuildPages.
  const TListing one = Listing("one");
  const TListing two = Listing("two");
  const std::vector<PageJob> jobs = {{&one, folder_ / "out" / "1.html"},
                                     {&two, folder_ / "out" / "2.html"},
                                     {&noTemplate, folder_ / "out" / "3.html"},
                                     {&withFinding, folder_ / "out" / "4.html"}};
  std::vector<std::size_t> told;
  BatchOptions options;
  options.threads = 3;
  // The vector is filled without a lock although three threads build, so this relies on the
  // callback not being run by two threads at once.
  options.pageDone = [&](std::size_t index, const PageOutcome&) { told.push_back(index); };
  const std::vector<PageOutcome> outcomes = BuildPages(jobs, KnowsTheUsual, options);

  // Reports must come in job order, whichever thread finishes first, and the two failed pages are
  // reported like the others.
  EXPECT_EQ(told, (std::vector<std::size_t>{0, 1, 2, 3}));
  ASSERT_EQ(outcomes.size(), 4u);
  EXPECT_EQ(outcomes[0].status, PageOutcome::Status::kBuilt);
  EXPECT_TRUE(outcomes[0].findings.empty());
  EXPECT_EQ(outcomes[1].status, PageOutcome::Status::kFailed);
  // Only the start is compared, because the reason that follows depends on the system.
  EXPECT_TRUE(outcomes[1].error.starts_with(
      "Cannot create file \"" + os::PathText(os::AbsolutePath(folder_ / "out" / "2.html")) +
      "\". "))
      << outcomes[1].error;
  EXPECT_EQ(outcomes[2].status, PageOutcome::Status::kFailed);
  EXPECT_EQ(outcomes[2].error, kNoTemplateMessage);
  EXPECT_EQ(outcomes[3].status, PageOutcome::Status::kBuilt);
  ASSERT_EQ(outcomes[3].findings.size(), 1u);
  EXPECT_EQ(outcomes[3].findings[0].rule, "insecure-resource");
  // The finding is traced back to the listing field that caused it, not just to a place in the
  // finished page.
  EXPECT_EQ(outcomes[3].findings[0].origin.source, PageSource::kPictureLink);
  // Nothing half written, no temporary file left.
  EXPECT_EQ(FolderEntries(folder_ / "out"), (Names{"1.html", "2.html", "4.html"}));
  EXPECT_TRUE(ReadBytes(folder_ / "out" / "4.html").find("<h1>four</h1>") != std::string::npos);
}

TEST_F(BatchBuildTest, StopLeavesEveryPageWholeOrUntouched) {
  std::filesystem::create_directory(folder_ / "out");
  // More pages than are put in place together, so that the stop comes between two groups.
  std::vector<TListing> listings;
  for (int i = 0; i < 1500; ++i) {
    listings.push_back(Listing(std::to_string(i)));
  }
  // Filled in a second loop on purpose: the jobs keep addresses of elements, and a listings vector
  // still growing could move them and leave the pointers dangling.
  std::vector<PageJob> jobs;
  for (int i = 0; i < 1500; ++i) {
    const auto file = folder_ / "out" / (std::to_string(i) + ".html");
    jobs.push_back({&listings[static_cast<std::size_t>(i)], file});
    // An old page in place of every fifth.
    if (i % 5 == 0) {
      folder_.WriteFile("out/" + std::to_string(i) + ".html", "old page");
    }
  }
  std::stop_source stop;
  BatchOptions options;
  options.threads = 2;
  options.stop = stop.get_token();
  options.pageDone = [&](std::size_t index, const PageOutcome&) {
    // Requests the stop from inside the run, when the 21st page is reported.
    if (index == 20) {
      stop.request_stop();
    }
  };
  const std::vector<PageOutcome> outcomes = BuildPages(jobs, KnowsTheUsual, options);
  std::size_t built = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    const bool exists = std::filesystem::exists(jobs[i].file);
    if (outcomes[i].status == PageOutcome::Status::kBuilt) {
      ++built;
      EXPECT_NE(ReadBytes(jobs[i].file).find("<h1>" + std::to_string(i) + "</h1>"),
                std::string::npos);
    } else {
      EXPECT_EQ(outcomes[i].status, PageOutcome::Status::kCancelled);
      // A cancelled page must leave things as they were. Page 25, if cancelled, still exists with
      // its old text, while page 26 must not exist at all.
      EXPECT_EQ(exists, i % 5 == 0);
      if (exists) {
        EXPECT_EQ(ReadBytes(jobs[i].file), "old page");
      }
    }
  }
  // Pages 0 to 20 were reported before the stop, which makes at least 21 built. Fewer than all of
  // them shows that the stop took effect.
  EXPECT_GE(built, 21u);
  EXPECT_LT(built, jobs.size());
  // Only pages: no temporary file is left behind.
  for (const std::string& name : FolderEntries(folder_ / "out")) {
    EXPECT_TRUE(name.ends_with(".html")) << name;
  }
}

// A staged page gets its name only when its group is put in place, replacing a file that took the
// name meanwhile as the single save replaces an old page (and refusing a folder as it does); a
// discarded page leaves nothing behind.
TEST(BatchSaveTest, StagedPageTakesItsNameOnlyAtCommit) {
  const TempFolder folder;
  BatchSave save;
  // One name stays free, one is taken by a file after staging and one by a folder, which covers
  // the three situations a commit can meet.
  const Names names = {"free.html", "file.html", "folder.html"};
  for (std::size_t key = 0; key < names.size(); ++key) {
    BatchSave::Page page;
    // A false result means that pages cannot be staged here, so there is nothing to check.
    if (!save.Stage(key, folder / names[key], "page " + names[key], {}, page)) {
      GTEST_SKIP() << "this system saves each page at once";
    }
    save.Add(std::move(page));
  }
  // Staged pages must not show up in the folder, not even under a temporary name.
  EXPECT_EQ(FolderEntries(folder.path()), Names{});
  folder.WriteFile("file.html", "written meanwhile");
  std::filesystem::create_directory(folder / "folder.html");

  std::vector<BatchSave::Placed> placed = save.Commit();
  ASSERT_EQ(placed.size(), 3u);
  // Sorted by the key given at staging, so that the checks do not depend on the order in which
  // Commit returns its results.
  std::sort(placed.begin(), placed.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });
  EXPECT_EQ(placed[0].error, "");
  EXPECT_EQ(placed[1].error, "");
  // The folder makes only its own page fail; the other two in the group are still put in place.
  EXPECT_TRUE(placed[2].error.starts_with("Cannot create file")) << placed[2].error;
  EXPECT_EQ(ReadBytes(folder / "free.html"), "page free.html");
  EXPECT_EQ(ReadBytes(folder / "file.html"), "page file.html");

  BatchSave::Page dropped;
  // The same object is used again after Commit, so a commit must leave it ready for a new group.
  ASSERT_TRUE(save.Stage(9, folder / "dropped.html", "dropped page", {}, dropped));
  save.Add(std::move(dropped));
  save.Discard();
  EXPECT_EQ(FolderEntries(folder.path()), (Names{"file.html", "folder.html", "free.html"}));
}

// An old page is replaced only when its group is put in place, and the new page keeps the old
// one's permissions.
TEST(BatchSaveTest, OldPageIsReplacedAtCommitKeepingItsPermissions) {
  using std::filesystem::perms;
  const TempFolder folder;
  const auto old = folder.WriteFile("old.html", "old page");
  // Read and write for the owner and read for the group, 0640 in octal. New files commonly get
  // other bits, so a page that did not take over the old ones would be noticed.
  std::filesystem::permissions(old, perms::owner_read | perms::owner_write | perms::group_read);
  BatchSave save;
  BatchSave::Page page;
  if (!save.Stage(0, old, "new page", {}, page)) {
    GTEST_SKIP() << "this system saves each page at once";
  }
  save.Add(std::move(page));
  // Adding the page to the group must not touch the old one yet.
  EXPECT_EQ(ReadBytes(old), "old page");
  const std::vector<BatchSave::Placed> placed = save.Commit();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].error, "");
  EXPECT_EQ(ReadBytes(old), "new page");
  EXPECT_EQ(std::filesystem::status(old).permissions(),
            perms::owner_read | perms::owner_write | perms::group_read);
  EXPECT_EQ(FolderEntries(folder.path()), Names{"old.html"});
}

}  // namespace
}  // namespace bidquill
