// Template reading against POSIX advisory locks held by another process.

#include <gtest/gtest.h>

#include "files/template_file.h"
#include "support/file_error_of.h"
#include "support/lock_in_other_process.h"
#include "support/platform.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::Fault;
using testing::FileErrorOf;
using testing::LockInOtherProcess;
using testing::ReasonFor;
using testing::TempFolder;

TEST(TemplateFileTest, FileLockedExclusivelyByAnotherProcessCannotBeOpened) {
  const TempFolder folder;
  const auto file = folder.WriteFile("t.html", "locked\n");
  {
    // The lock has to last through the refused read. The read after the block shows that the same
    // file opens once the lock is gone.
    const LockInOtherProcess lock(file, LockInOtherProcess::Kind::kExclusive);
    EXPECT_EQ(FileErrorOf([&] { ReadTemplateFile(file); }),
              "Cannot open file \"" + file.string() + "\". " + ReasonFor(Fault::kInUse));
  }
  EXPECT_EQ(ReadTemplateFile(file), "locked\r\n");
}

TEST(TemplateFileTest, OtherReadersDoNotStopTheReadAndNoLockIsLeftBehind) {
  const TempFolder folder;
  const auto file = folder.WriteFile("t.html", "shared");
  {
    const LockInOtherProcess lock(file, LockInOtherProcess::Kind::kShared);
    // Shared locks are compatible with each other, so a reader elsewhere is no reason to refuse.
    EXPECT_EQ(ReadTemplateFile(file), "shared");
  }
  // This has to be asked from another process: POSIX record locks do not conflict within the
  // process that owns them, so a leftover lock would go unnoticed here.
  EXPECT_TRUE(testing::OtherProcessCanLockExclusively(file));
}

}  // namespace
}  // namespace bidquill
