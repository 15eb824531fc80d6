/*
 * Gives the tests errno texts and the program's folder on POSIX systems, with separate ways to
 * find the executable on macOS and elsewhere.
 */
#include <cerrno>
#include <cstring>

#include "support/platform.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>

#include <cstdint>
#endif

namespace bidquill::testing {

std::string ReasonFor(Fault fault) {
  switch (fault) {
    case Fault::kNoSuchFile:
    case Fault::kNoSuchFolder:
      // POSIX has one code for both: a missing folder on the way also gives ENOENT.
      return std::strerror(ENOENT);
    case Fault::kFolderInTheWay:
      return std::strerror(EISDIR);
    case Fault::kReadOnly:
      return std::strerror(EACCES);
    case Fault::kFileForFolder:
      return std::strerror(ENOTDIR);
    case Fault::kInUse:
      // What flock sets when LOCK_NB meets a conflicting lock.
      return std::strerror(EWOULDBLOCK);
  }
  return "(unknown fault)";
}

std::filesystem::path TestProgramFolder() {
#ifdef __APPLE__
  char buffer[4096];
  std::uint32_t size = sizeof buffer;
  _NSGetExecutablePath(buffer, &size);
  return std::filesystem::canonical(buffer).parent_path();
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

}  // namespace bidquill::testing
