// Page file writing where Windows decides: share modes of other processes, ReplaceFileW.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/page_file.h"
#include "support/file_error_of.h"
#include "support/open_in_other_process.h"
#include "support/platform.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::Fault;
using testing::FileErrorOf;
using testing::FolderEntries;
using testing::OpenInOtherProcess;
using testing::ReadBytes;
using testing::ReasonFor;
using testing::TempFolder;

using Names = std::vector<std::string>;

// Wine's ntdll.dll exports wine_get_version and the Windows one does not, so finding that name
// tells the two apart. Every Windows process has ntdll.dll loaded, so its handle is available
// without loading anything.
bool RunningUnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(PageFileTest, PageHeldOpenByAnotherProcessIsRefusedAndKept) {
  const TempFolder folder;
  const auto file = folder.WriteFile("lotvane.html", "old page");
  const std::string prefix = "Cannot create file \"" + file.string() + "\". ";
  {
    // Open for reading without sharing deletion: nothing may take the file's place.
    const OpenInOtherProcess held(file, {GENERIC_READ, FILE_SHARE_READ});
    // The write has to be tried inside this block, while the other process still has its handle
    // open.
    const std::string message = FileErrorOf([&] { WritePageFile(file, "new page"); });
    if (RunningUnderWine()) {
      EXPECT_EQ(message, prefix + ReasonFor(Fault::kInUse));
    } else {
      // Windows may name the step of the replace that met the other process instead.
      EXPECT_EQ(message.substr(0, prefix.size()), prefix);
      // The wording is left open on Windows, but some reason must follow the prefix.
      EXPECT_GT(message.size(), prefix.size());
    }
    EXPECT_EQ(ReadBytes(file), "old page");
    // A single entry means that the refused write left no temporary file beside the page.
    EXPECT_EQ(FolderEntries(folder.path()), Names{"lotvane.html"});
  }
  // Once the other process has let go, the same write succeeds, so the refusal came from its
  // handle and not from the file or the folder.
  WritePageFile(file, "new page");
  EXPECT_EQ(ReadBytes(file), "new page");
}

TEST(PageFileTest, ReplacementKeepsTheOldPagesCreationTime) {
  if (RunningUnderWine()) {
    GTEST_SKIP() << "Wine's ReplaceFileW only moves the new file into place and carries none of "
                    "the old file's attributes over; Wine cannot set a creation time either";
  }
  const TempFolder folder;
  const auto file = folder.WriteFile("lotvane.html", "old page");
  // The low half comes first in the initialiser, then the high half. A date this far back cannot
  // be confused with the moment at which the test creates its files.
  const FILETIME created{0xC89DC000, 0x01C07385};  // 2001-01-01 00:00 UTC
  {
    const HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // Only the creation time is set; the null pointers leave the access and write times as they
    // are.
    EXPECT_TRUE(SetFileTime(handle, &created, nullptr, nullptr));
    CloseHandle(handle);
  }
  WritePageFile(file, "new page");
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // An assertion, because the comparisons below would only see the zeroed structure if this call
  // failed.
  ASSERT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftCreationTime.dwHighDateTime, created.dwHighDateTime);
  EXPECT_EQ(data.ftCreationTime.dwLowDateTime, created.dwLowDateTime);
  EXPECT_EQ(ReadBytes(file), "new page");
  EXPECT_EQ(FolderEntries(folder.path()), Names{"lotvane.html"});
}

TEST(PageFileTest, WriteFailingPartWayLeavesPreviousStateAndNoTemporaryFile) {
  GTEST_SKIP() << "Wine cannot make a write fail part-way: Windows has no per-process file size "
                  "limit, and a full disk needs a small volume of its own";
}

}  // namespace
}  // namespace bidquill
