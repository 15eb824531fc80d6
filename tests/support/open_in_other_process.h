#pragma once

// Another process that holds a file open on Windows with a share mode of its choosing: the test
// program itself, started again with a flag. A test program that uses it calls
// RunAsOtherProcess first thing in main (windows_test_main.cpp does).

#include <filesystem>
#include <optional>

namespace bidquill::testing {

// How the other process opens the file: the access and share flags of CreateFileW.
struct OpenMode {
  unsigned long access;
  unsigned long share;
};

// Another process that holds the file open, as mode says, from construction until the object
// goes out of scope. Throws when that process cannot open the file.
class OpenInOtherProcess {
 public:
  OpenInOtherProcess(const std::filesystem::path& file, OpenMode mode);
  ~OpenInOtherProcess();
  OpenInOtherProcess(const OpenInOtherProcess&) = delete;
  OpenInOtherProcess& operator=(const OpenInOtherProcess&) = delete;

 private:
  void Release();

  void* process_ = nullptr;  // the other process
  void* release_ = nullptr;  // write end of its standard input; closing it lets the file go
};

// Whether another process could open the file as mode says right now.
bool OtherProcessCanOpen(const std::filesystem::path& file, OpenMode mode);

// In a test program started as the other process: does what its command line asks and returns
// the exit code. Returns nothing in a test program started as usual.
std::optional<int> RunAsOtherProcess();

}  // namespace bidquill::testing
