// Files without a name on POSIX systems: Linux has them (O_TMPFILE), others do not.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "files/unnamed_files_posix.h"

namespace bidquill::os::platform {
namespace {

// Whether a file without a name can later be given one on every kernel: before 6.10, linkat
// reaches it only through its entry in /proc/self/fd, which needs /proc.
bool CanNameUnnamedFiles() {
#ifdef O_TMPFILE
  static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
  return procMounted;
#else
  return false;
#endif
}

}  // namespace

int CreateUnnamed(int at, const char* folder) {
#ifdef O_TMPFILE
  if (CanNameUnnamedFiles()) {
    // Readable too, so that a file whose name turns out to be taken can be read back.
    return ::openat(at, folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  }
#else
  (void)at;
  (void)folder;
#endif
  return -1;
}

// Linux lets a process link a file it opened itself by its descriptor from 6.10 on; before, only
// by its entry in /proc/self/fd, which costs a walk through /proc, and the descriptor is refused
// with ENOENT.
int LinkUnnamed(int file, int at, const char* name) {
  static std::atomic<bool> descriptorRefused = false;
#ifdef AT_EMPTY_PATH
  if (!descriptorRefused) {
    if (::linkat(file, "", at, name, AT_EMPTY_PATH) == 0) {
      return 0;
    }
    if (errno != ENOENT) {
      return errno;
    }
    descriptorRefused = true;
  }
#endif
  const std::string link = "/proc/self/fd/" + std::to_string(file);
  return ::linkat(AT_FDCWD, link.c_str(), at, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

}  // namespace bidquill::os::platform
