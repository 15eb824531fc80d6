// Template reading against Windows share modes held by another process.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "files/template_file.h"
#include "support/file_error_of.h"
#include "support/open_in_other_process.h"
#include "support/platform.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::Fault;
using testing::FileErrorOf;
using testing::OpenInOtherProcess;
using testing::OpenMode;
using testing::ReasonFor;
using testing::TempFolder;

// The template is read while others may read it too, but never while another process may write
// it or shares no reading.
TEST(TemplateFileTest, FileHeldByAnotherProcessIsReadOnlyWhenItSharesReadingAndDoesNotWrite) {
  struct Case {
    const char* name;
    // The access the other process asks for, followed by what it lets others do meanwhile.
    OpenMode held;
    bool readable;
  };
  // Windows checks sharing in both directions. In the fourth case the holder does not let others
  // read. In the last it does, but it has write access itself, which the template read must not
  // tolerate.
  const Case cases[] = {
      {"reading, sharing reading", {GENERIC_READ, FILE_SHARE_READ}, true},
      {"reading, sharing everything",
       {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
       true},
      {"reading, sharing nothing", {GENERIC_READ, 0}, false},
      {"reading, sharing only writing", {GENERIC_READ, FILE_SHARE_WRITE}, false},
      {"writing, sharing reading and writing",
       {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
       false},
  };
  const TempFolder folder;
  const auto file = folder.WriteFile("t.html", "held\n");
  const std::string refused =
      "Cannot open file \"" + file.string() + "\". " + ReasonFor(Fault::kInUse);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened anew for each case and released at the end of the pass, so one case's share mode
    // cannot affect the next.
    const OpenInOtherProcess held(file, c.held);
    // FileErrorOf gives "(no error)" when nothing was thrown, so a single comparison covers both
    // the readable and the refused cases.
    EXPECT_EQ(FileErrorOf([&] { ReadTemplateFile(file); }), c.readable ? "(no error)" : refused);
  }
  EXPECT_EQ(ReadTemplateFile(file), "held\r\n");
}

TEST(TemplateFileTest, ReadLeavesTheFileFreeForAnyone) {
  const TempFolder folder;
  const auto file = folder.WriteFile("t.html", "free");
  EXPECT_EQ(ReadTemplateFile(file), "free");
  // Asking for read, write and delete access while sharing nothing conflicts with a handle still
  // open for reading, so success shows that the read closed its own.
  EXPECT_TRUE(testing::OtherProcessCanOpen(file, {GENERIC_READ | GENERIC_WRITE | DELETE, 0}));
}

}  // namespace
}  // namespace bidquill
