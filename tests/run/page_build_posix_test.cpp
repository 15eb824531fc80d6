// The page build run where POSIX decides: symbolic links, advisory locks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_build_fixture.h"
#include "support/file_error_of.h"
#include "support/lock_in_other_process.h"
#include "support/platform.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::CurrentDirectory;
using testing::Fault;
using testing::FileErrorOf;
using testing::FolderEntries;
using testing::LockInOtherProcess;
using testing::PageBuildTest;
using testing::ReadBytes;
using testing::ReasonFor;

using Names = std::vector<std::string>;

TEST_F(PageBuildTest, LinkToATemplateFileIsAcceptedAndALinkToNothingIsNot) {
  templates_.WriteFile("real.html", "<b>%name%</b>");
  // A relative link target is resolved from the folder that holds the link, so both links work
  // whatever the current directory is. Nothing creates gone.html, so following dangling.html finds
  // no file.
  std::filesystem::create_symlink("real.html", templates_ / "link.html");
  std::filesystem::create_symlink("gone.html", templates_ / "dangling.html");

  Build(ListingFor(templates_ / "dangling.html", "clock"));
  EXPECT_EQ(errors_, Names{"You must select a template"});
  EXPECT_EQ(FolderEntries(output_.path()), Names{});

  // The first build's message is still recorded here and would fail the emptiness check below.
  errors_.clear();
  Build(ListingFor(templates_ / "link.html", "clock"));
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(ReadBytes(Page()), "<b>clock</b>");
}

TEST_F(PageBuildTest, TemplateThatCannotBeOpenedEndsTheRunBeforeAnythingIsShown) {
  const auto file = templates_.WriteFile("t.html", "%name%");
  // The folder must exist, because POSIX looks up "sub" before it applies the ".." after it.
  std::filesystem::create_directory(templates_ / "sub");
  const CurrentDirectory inFolder(templates_.path());
  const LockInOtherProcess lock(file, LockInOtherProcess::Kind::kExclusive);
  // The listing gives "sub/../t.html", but the message must name the file by the path that
  // WriteFile returned.
  EXPECT_EQ(FileErrorOf([&] { Build(ListingFor("sub/../t.html", "x")); }),
            "Cannot open file \"" + file.string() + "\". " + ReasonFor(Fault::kInUse));
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(FolderEntries(output_.path()), Names{});
}

}  // namespace
}  // namespace bidquill
