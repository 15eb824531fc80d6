/*
 * Forks children that take flock locks, so that a test meets a lock owned by a different process.
 * The constructor makes two pipes: the child reports over one whether it got the lock, then blocks
 * reading the other. Closing that second pipe's write end is the signal to exit, and Release then
 * reaps the child. The separate probe needs no pipe, as its exit status carries the answer.
 */
#include "support/lock_in_other_process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace bidquill::testing {

namespace {

// The child's side: lock the file, report success or failure through the pipe, then wait.
[[noreturn]] void HoldLock(const std::filesystem::path& file, int operation, int report,
                           int release) {
  const int descriptor = ::open(file.c_str(), O_RDONLY);
  const char result = (descriptor >= 0 && ::flock(descriptor, operation) == 0) ? '1' : '0';
  if (::write(report, &result, 1) != 1 || result != '1') {
    ::_exit(1);
  }
  char ignored;
  while (::read(release, &ignored, 1) < 0 && errno == EINTR) {
  }
  ::_exit(0);
}

}  // namespace

LockInOtherProcess::LockInOtherProcess(const std::filesystem::path& file, Kind kind) {
  int report[2];
  int release[2];
  if (::pipe(report) != 0 || ::pipe(release) != 0) {
    throw std::runtime_error("pipe failed");
  }
  child_ = ::fork();
  if (child_ < 0) {
    throw std::runtime_error("fork failed");
  }
  // The child must drop its own copy of the release pipe's write end, or its read would never see
  // the end of the pipe and Release would wait forever.
  if (child_ == 0) {
    ::close(report[0]);
    ::close(release[1]);
    HoldLock(file, kind == Kind::kExclusive ? LOCK_EX : LOCK_SH, report[1], release[0]);
  }
  ::close(report[1]);
  ::close(release[0]);
  release_ = release[1];
  char result = '0';
  // Blocks until the child has the lock or has failed. As this side's write end is closed, a child
  // that dies without reporting gives 0 bytes, not a hang.
  const bool locked = ::read(report[0], &result, 1) == 1 && result == '1';
  ::close(report[0]);
  if (!locked) {
    // The destructor does not run when the constructor throws, so the child is reaped here.
    Release();
    throw std::runtime_error("the other process could not lock " + file.string());
  }
}

LockInOtherProcess::~LockInOtherProcess() {
  Release();
}

void LockInOtherProcess::Release() {
  if (release_ >= 0) {
    ::close(release_);  // the child sees the end of the pipe and exits, which drops the lock
    release_ = -1;
  }
  if (child_ > 0) {
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
  }
}

bool OtherProcessCanLockExclusively(const std::filesystem::path& file) {
  const pid_t child = ::fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    // A flock lock belongs to the open file description, so the child opens the file itself. Its
    // exit drops the lock again.
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    ::_exit(descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bidquill::testing
