#include "pagegen/os_files.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#ifdef __APPLE__
#include <mach-o/dyld.h>

#include <cstdint>
#endif
#endif

namespace bidquill::os {
namespace {

// Largest amount handed to one read or write call; keeps the count within what every system
// accepts in one call.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// How many names to try for the temporary file before giving up.
constexpr int kTemporaryNameAttempts = 100;

std::string TrimReason(std::string reason) {
  while (!reason.empty()) {
    const char last = reason.back();
    if (last != ' ' && last != '\t' && last != '\r' && last != '\n' && last != '.') {
      break;
    }
    reason.pop_back();
  }
  return reason;
}

// A fresh name in the folder of target, for the file that will take its place. The name only
// needs to be unlikely to be in use: the file is created with "must not exist", and another
// name is tried when it does.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::string suffix = ".";
  for (int i = 0; i < 8; ++i) {
    suffix += kLetters[generator() % (sizeof(kLetters) - 1)];
  }
  suffix += ".tmp";
  std::filesystem::path name = ".";
  name += target.filename();
  name += suffix;
  return target.parent_path() / name;
}

// The file a symbolic link at target names, so that replacing it keeps the link; target itself
// when it is no link or the link leads nowhere.
std::filesystem::path FollowLink(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::is_symlink(target, error)) {
    return target;
  }
  auto resolved = std::filesystem::canonical(target, error);
  return error ? target : resolved;
}

}  // namespace

std::filesystem::path AbsolutePath(const std::filesystem::path& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path, error);
  if (error) {
    absolute = path;
  }
  return absolute.lexically_normal();
}

#ifdef _WIN32

namespace {

std::string ReasonText(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string reason = (length != 0 && text != nullptr) ? std::string(text, length)
                                                        : "System error " + std::to_string(code);
  if (text != nullptr) {
    LocalFree(text);
  }
  return TrimReason(reason);
}

Status Failure(DWORD code) {
  return {false, ReasonText(code)};
}

WriteStatus Failure(WriteStep step, DWORD code) {
  return {step, ReasonText(code)};
}

// Closes the handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) {
      CloseHandle(handle_);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

// Deletes the temporary file when it goes out of scope, unless it has taken the target's place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!placed_) {
      DeleteFileW(path_.c_str());
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void MarkPlaced() { placed_ = true; }

 private:
  std::filesystem::path path_;
  bool placed_ = false;
};

}  // namespace

std::filesystem::path PathFromText(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return std::filesystem::path(wide);
}

std::string PathText(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) {
    return {};
  }
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                      nullptr, nullptr);
  return text;
}

bool IsExistingFile(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

Status ReadWholeFile(const std::filesystem::path& file, std::string& bytes) {
  bytes.clear();
  // Sharing only reading keeps every other writer out while the file is open, and fails when
  // someone already has it open for writing.
  Handle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle.valid()) {
    return Failure(GetLastError());
  }
  LARGE_INTEGER size{};
  std::size_t capacity = 65536;
  if (GetFileSizeEx(handle.get(), &size) && size.QuadPart > 0 &&
      static_cast<unsigned long long>(size.QuadPart) < bytes.max_size()) {
    // One spare byte, so the end of the file is seen without growing the buffer.
    capacity = static_cast<std::size_t>(size.QuadPart) + 1;
  }
  bytes.resize(capacity);
  std::size_t length = 0;
  for (;;) {
    if (length == bytes.size()) {
      bytes.resize(bytes.size() * 2);
    }
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min(bytes.size() - length, kMaxChunk));
    if (!ReadFile(handle.get(), bytes.data() + length, wanted, &got, nullptr)) {
      const DWORD error = GetLastError();
      bytes.clear();
      return Failure(error);
    }
    if (got == 0) {
      break;
    }
    length += got;
  }
  bytes.resize(length);
  return {};
}

Status ExecutableFolder(std::filesystem::path& folder) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return Failure(GetLastError());
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    // The name was cut short: try again with more room.
    buffer.resize(buffer.size() * 2);
  }
  folder = std::filesystem::path(buffer).parent_path();
  return {};
}

WriteStatus ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes) {
  const std::filesystem::path target = FollowLink(file);

  // Moving a file over the target would succeed where opening it for writing is refused, so the
  // two cases where the target itself cannot be written are caught here.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      return Failure(WriteStep::kCreate, ERROR_ACCESS_DENIED);
    }
  } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
    return Failure(WriteStep::kCreate, error);
  }

  std::filesystem::path temporaryPath;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 1;; ++attempt) {
    temporaryPath = TemporaryNameBeside(target);
    created = CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
      break;
    }
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ||
        attempt == kTemporaryNameAttempts) {
      return Failure(WriteStep::kCreate, error);
    }
  }
  TemporaryFile temporary(temporaryPath);
  Handle handle(created);

  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD written = 0;
    const auto wanted = static_cast<DWORD>(std::min(left, kMaxChunk));
    if (!WriteFile(handle.get(), data, wanted, &written, nullptr)) {
      return Failure(WriteStep::kWrite, GetLastError());
    }
    if (written == 0) {
      return Failure(WriteStep::kWrite, ERROR_HANDLE_DISK_FULL);
    }
    data += written;
    left -= written;
  }
  if (!FlushFileBuffers(handle.get())) {
    return Failure(WriteStep::kWrite, GetLastError());
  }
  if (!CloseHandle(handle.release())) {
    return Failure(WriteStep::kWrite, GetLastError());
  }
  if (!MoveFileExW(temporary.path().c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Failure(WriteStep::kCreate, GetLastError());
  }
  temporary.MarkPlaced();
  return {};
}

#else  // POSIX

namespace {

std::string ReasonText(int error) {
  return TrimReason(std::generic_category().message(error));
}

Status Failure(int error) {
  return {false, ReasonText(error)};
}

WriteStatus Failure(WriteStep step, int error) {
  return {step, ReasonText(error)};
}

// Closes the descriptor when it goes out of scope; closing also drops any lock taken on it.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  bool valid() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }
  int release() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
  }

 private:
  int descriptor_;
};

// Removes the temporary file when it goes out of scope, unless it has taken the target's place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!placed_) {
      ::unlink(path_.c_str());
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void MarkPlaced() { placed_ = true; }

 private:
  std::filesystem::path path_;
  bool placed_ = false;
};

int OpenFile(const std::filesystem::path& path, int flags, mode_t mode = 0) {
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Errors of file systems that keep no locks at all; reading goes ahead there.
bool LocksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS;
}

// Makes the rename that put the new file in place durable. A folder that cannot be opened or
// flushed does not undo the replacement, so failures are ignored.
void SyncFolder(const std::filesystem::path& folder) {
  const Descriptor descriptor(OpenFile(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY));
  if (descriptor.valid()) {
    ::fsync(descriptor.get());
  }
}

}  // namespace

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

Status ReadWholeFile(const std::filesystem::path& file, std::string& bytes) {
  bytes.clear();
  const Descriptor descriptor(OpenFile(file, O_RDONLY));
  if (!descriptor.valid()) {
    return Failure(errno);
  }
  // A shared lock lets other readers in and keeps writers that lock the file out. It is never
  // waited for: a file that someone holds locked for writing cannot be opened now.
  int locked = -1;
  do {
    locked = ::flock(descriptor.get(), LOCK_SH | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0 && !LocksUnsupported(errno)) {
    return Failure(errno);
  }

  struct stat info {};
  std::size_t capacity = 65536;
  if (::fstat(descriptor.get(), &info) == 0 && info.st_size > 0 &&
      static_cast<unsigned long long>(info.st_size) < bytes.max_size()) {
    // One spare byte, so the end of the file is seen without growing the buffer.
    capacity = static_cast<std::size_t>(info.st_size) + 1;
  }
  bytes.resize(capacity);
  std::size_t length = 0;
  for (;;) {
    if (length == bytes.size()) {
      bytes.resize(bytes.size() * 2);
    }
    const ssize_t got =
        ::read(descriptor.get(), bytes.data() + length, std::min(bytes.size() - length, kMaxChunk));
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      bytes.clear();
      return Failure(error);
    }
    if (got == 0) {
      break;
    }
    length += static_cast<std::size_t>(got);
  }
  bytes.resize(length);
  return {};  // closing the descriptor releases the lock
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

WriteStatus ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes) {
  const std::filesystem::path target = FollowLink(file);

  // A rename would put the new file in place of a folder's entry or of a read-only file where
  // opening them for writing is refused, so those two cases are caught here.
  struct stat existing {};
  bool exists = false;
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      return Failure(WriteStep::kCreate, EISDIR);
    }
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      return Failure(WriteStep::kCreate, EACCES);
    }
    exists = true;
  } else if (errno != ENOENT) {
    return Failure(WriteStep::kCreate, errno);
  }

  // Created with mode 0666, so the umask shapes it like any new file.
  std::filesystem::path temporaryPath;
  int created = -1;
  for (int attempt = 1;; ++attempt) {
    temporaryPath = TemporaryNameBeside(target);
    created = OpenFile(temporaryPath, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (created >= 0) {
      break;
    }
    if (errno != EEXIST || attempt == kTemporaryNameAttempts) {
      return Failure(WriteStep::kCreate, errno);
    }
  }
  TemporaryFile temporary(temporaryPath);
  Descriptor descriptor(created);

  if (exists) {
    // The replacement keeps the old file's owner, where allowed, and its permissions. The owner
    // goes first, since changing it clears set-id bits.
    if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
        ::fchown(descriptor.get(), existing.st_uid, existing.st_gid) != 0) {
      // Not allowed: the file keeps this process's owner, as a newly created one would.
    }
    ::fchmod(descriptor.get(), existing.st_mode & 07777);
  }

  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(descriptor.get(), data, std::min(left, kMaxChunk));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Failure(WriteStep::kWrite, errno);
    }
    if (written == 0) {
      return Failure(WriteStep::kWrite, ENOSPC);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  int synced = -1;
  do {
    synced = ::fsync(descriptor.get());
  } while (synced != 0 && errno == EINTR);
  // EINVAL: the file system has nothing to flush to.
  if (synced != 0 && errno != EINVAL) {
    return Failure(WriteStep::kWrite, errno);
  }
  // close() is not retried: the descriptor is gone even when it reports EINTR.
  if (::close(descriptor.release()) != 0 && errno != EINTR) {
    return Failure(WriteStep::kWrite, errno);
  }
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
    return Failure(WriteStep::kCreate, errno);
  }
  temporary.MarkPlaced();
  SyncFolder(target.parent_path());
  return {};
}

#endif

}  // namespace bidquill::os
