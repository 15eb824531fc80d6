#pragma once

// Another process that holds a POSIX advisory lock (flock) on a file.

#include <filesystem>

namespace bidquill::testing {

// Another process that holds a lock on a file (flock, exclusive or shared) from construction
// until the object goes out of scope.
class LockInOtherProcess {
 public:
  enum class Kind { kExclusive, kShared };
  LockInOtherProcess(const std::filesystem::path& file, Kind kind);
  ~LockInOtherProcess();
  LockInOtherProcess(const LockInOtherProcess&) = delete;
  LockInOtherProcess& operator=(const LockInOtherProcess&) = delete;

 private:
  void Release();

  int child_ = -1;
  int release_ = -1;  // write end of the pipe the child waits on
};

// Whether another process could take an exclusive lock on the file right now, without waiting.
bool OtherProcessCanLockExclusively(const std::filesystem::path& file);

}  // namespace bidquill::testing
