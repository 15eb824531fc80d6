// The file-system calls on POSIX systems (Linux, macOS). Paths are bytes; reasons are strerror
// texts.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "files/os_files.h"
#include "files/os_files_platform.h"
#include "files/unnamed_files_posix.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>

#include <cstdint>
#endif

namespace bidquill::os {
namespace {

Status Failure(int error) {
  return {false, platform::TrimReason(std::generic_category().message(error))};
}

int Descriptor(const platform::File& file) {
  return static_cast<int>(file.native());
}

// Makes a call again for as long as a signal interrupts it (EINTR), and returns what the last
// one returned; a negative result means failure, with the reason in errno.
template <typename Call>
auto Uninterrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

int OpenDescriptor(const std::filesystem::path& path, int flags, mode_t mode = 0) {
  return Uninterrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
}

// Errors of file systems that keep no locks at all; reading goes ahead there.
bool LocksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS;
}

// Makes the rename that put the new file in place durable. A folder that cannot be opened or
// flushed does not undo the replacement, so failures are ignored.
void SyncFolder(const std::filesystem::path& folder) {
  const int descriptor = OpenDescriptor(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
  if (descriptor >= 0) {
    ::fsync(descriptor);
    ::close(descriptor);
  }
}

}  // namespace

namespace platform {

Status File::OpenToRead(const std::filesystem::path& path, File& opened) {
  opened.Close();
  const int descriptor = OpenDescriptor(path, O_RDONLY);
  if (descriptor < 0) {
    return Failure(errno);
  }
  opened.native_ = descriptor;
  // A shared lock lets other readers in and keeps writers that lock the file out. It is never
  // waited for: a file that someone holds locked for writing cannot be opened now. Closing the
  // descriptor releases it.
  if (Uninterrupted([&] { return ::flock(descriptor, LOCK_SH | LOCK_NB); }) != 0 &&
      !LocksUnsupported(errno)) {
    const int error = errno;
    opened.Close();
    return Failure(error);
  }
  return {};
}

Status File::CreateNew(const std::filesystem::path& path, File& created, bool& nameTaken) {
  created.Close();
  // Mode 0666, so the umask shapes it like any new file.
  const int descriptor = OpenDescriptor(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (descriptor < 0) {
    nameTaken = errno == EEXIST;
    return Failure(errno);
  }
  created.native_ = descriptor;
  return {};
}

bool File::CreateUnnamedBeside(const std::filesystem::path& target, File& created) {
  created.Close();
  const std::filesystem::path folder = target.parent_path();
  const int descriptor = CreateUnnamed(AT_FDCWD, folder.empty() ? "." : folder.c_str());
  if (descriptor < 0) {
    return false;
  }
  created.native_ = descriptor;
  return true;
}

Status File::Name(const std::filesystem::path& path, bool& nameTaken) {
  const int error = LinkUnnamed(Descriptor(*this), AT_FDCWD, path.c_str());
  nameTaken = error == EEXIST;
  return error == 0 ? Status{} : Failure(error);
}

std::uint64_t File::Size() const {
  struct stat info {};
  if (::fstat(Descriptor(*this), &info) != 0 || info.st_size < 0) {
    return 0;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

Status File::Read(char* into, std::size_t size, std::size_t& got) {
  const ssize_t count = Uninterrupted([&] { return ::read(Descriptor(*this), into, size); });
  if (count < 0) {
    return Failure(errno);
  }
  got = static_cast<std::size_t>(count);
  return {};
}

Status File::Write(const char* from, std::size_t size, std::size_t& written) {
  const ssize_t count = Uninterrupted([&] { return ::write(Descriptor(*this), from, size); });
  if (count < 0) {
    return Failure(errno);
  }
  written = static_cast<std::size_t>(count);
  return {};
}

Status File::Flush() {
  // EINVAL: the file system has nothing to flush to.
  if (Uninterrupted([&] { return ::fsync(Descriptor(*this)); }) != 0 && errno != EINVAL) {
    return Failure(errno);
  }
  return {};
}

Status File::Duplicate(File& copy) const {
  copy.Close();
  const int descriptor = ::fcntl(Descriptor(*this), F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) {
    return Failure(errno);
  }
  copy.native_ = descriptor;
  return {};
}

Status File::CloseWritten() {
  const int descriptor = Descriptor(*this);
  native_ = -1;
  // close() is not retried: the descriptor is gone even when it reports EINTR.
  if (::close(descriptor) != 0 && errno != EINTR) {
    return Failure(errno);
  }
  return {};
}

void File::Close() {
  if (IsOpen()) {
    ::close(Descriptor(*this));
    native_ = -1;
  }
}

Status CheckReplaceable(const std::filesystem::path& target, bool& exists) {
  exists = false;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) {
    return errno == ENOENT ? Status{} : Failure(errno);
  }
  if (S_ISDIR(existing.st_mode)) {
    return Failure(EISDIR);
  }
  if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return Failure(EACCES);
  }
  exists = true;
  return {};
}

void TakeOverAttributes(const std::filesystem::path& target, File& replacement) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) {
    return;
  }
  // The owner goes first, since changing it clears set-id bits. Where changing it is not
  // allowed, the file keeps this process's owner, as a newly created one would.
  if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
      ::fchown(Descriptor(replacement), existing.st_uid, existing.st_gid) != 0) {
  }
  ::fchmod(Descriptor(replacement), existing.st_mode & 07777);
}

Status PutInPlace(const std::filesystem::path& replacement, const std::filesystem::path& target,
                  bool /*targetExists*/) {
  if (::rename(replacement.c_str(), target.c_str()) != 0) {
    return Failure(errno);
  }
  SyncFolder(target.parent_path());
  return {};
}

void RemoveFile(const std::filesystem::path& path) {
  ::unlink(path.c_str());
}

bool NameRemovableWhileOpen() {
  return true;
}

std::string DiskFullReason() {
  return Failure(ENOSPC).reason;
}

void StartWriteBack(File& file, std::uint64_t from, std::uint64_t to) {
#ifdef SYNC_FILE_RANGE_WRITE
  // Only started: waiting here would take up a failure to write that the final flush must report.
  ::sync_file_range(Descriptor(file), static_cast<off_t>(from), static_cast<off_t>(to - from),
                    SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
  (void)from;
  (void)to;
#endif
}

void AdviseLargePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Only whole huge pages inside the range are advised; the advice is a hint, and a system that
  // does not take it simply goes on with small pages.
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
  if (last > first) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace platform

std::filesystem::path PathFromText(const std::string& text) {
  return std::filesystem::path(text);
}

std::string PathText(const std::filesystem::path& path) {
  return path.string();
}

bool IsExistingFile(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Status ExecutableFolder(std::filesystem::path& folder) {
#ifdef __APPLE__
  std::uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);  // reports the size needed
  std::string buffer(size + 1, '\0');
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) {
    return Failure(ENAMETOOLONG);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  // The reported path may be relative or pass through links; the real one is wanted.
  if (char* real = ::realpath(buffer.c_str(), nullptr)) {
    buffer = real;
    std::free(real);
  }
#else
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      return Failure(errno);
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      break;
    }
    // The name may have been cut short: try again with more room.
    buffer.resize(buffer.size() * 2);
  }
#endif
  folder = std::filesystem::path(buffer).parent_path();
  return {};
}

}  // namespace bidquill::os
