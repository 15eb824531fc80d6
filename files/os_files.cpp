// The steps of reading and replacing a file that are the same on every platform, written over
// the platform's own calls (os_files_platform.h).

#include "files/os_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <system_error>
#include <utility>

#include "files/background_file_work.h"
#include "files/os_files_platform.h"

namespace bidquill::os {
namespace {

using platform::File;
using platform::kMaxChunk;

// The read buffer for a file whose size the system does not report.
constexpr std::size_t kUnknownSizeBuffer = 65536;

// Buffers from this size on are worth backing with large pages (a few of them at least).
constexpr std::size_t kLargeBuffer = std::size_t{4} << 20;

// The most bytes asked for in one read call: a stop request is looked for between them.
constexpr std::size_t kReadPart = std::size_t{8} << 20;

// The most bytes handed to one write call: a stop request is looked for between them, and the
// disk's writing of each is started as soon as it is written. That start is left to a thread of
// its own: on a busy disk the file system's journal can hold it up for a large part of a second,
// which a stop must not wait for.
constexpr std::size_t kWritePart = std::size_t{4} << 20;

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

// The new contents on their way to the target: a file beside it, deleted when this goes out of
// scope unless it has taken the target's place. Where the system offers it, the file has no name
// until it is about to take that place, so that giving it up is only closing it, and nothing is
// left behind whenever the process ends. A file given up is closed in the background where the
// system allows, so that a build that gives up does not wait for the system to free a large
// file's blocks.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() {
    if (placed_) {
      return;
    }
    if (path_.empty()) {
      platform::CloseInBackground(std::move(file_));  // a file without a name, or none
    } else if (platform::NameRemovableWhileOpen()) {
      platform::RemoveFile(path_);
      platform::CloseInBackground(std::move(file_));
    } else {
      file_.Close();  // Windows deletes no file that is still open
      platform::RemoveFile(path_);
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates the file beside target: without a name where the system offers that, else under a
  // fresh name.
  Status CreateBeside(const std::filesystem::path& target) {
    target_ = target;
    if (File::CreateUnnamedBeside(target, file_)) {
      return {};
    }
    return WithFreshName([&](const std::filesystem::path& name, bool& nameTaken) {
      return File::CreateNew(name, file_, nameTaken);
    });
  }

  // Gives a file without a name a fresh name beside the target, from which it can take the
  // target's place; a file with a name keeps it.
  Status Name() {
    if (!path_.empty()) {
      return {};
    }
    return WithFreshName([&](const std::filesystem::path& name, bool& nameTaken) {
      return file_.Name(name, nameTaken);
    });
  }

  const std::filesystem::path& path() const { return path_; }
  File& file() { return file_; }
  void MarkPlaced() { placed_ = true; }

 private:
  // Tries fresh temporary names beside the target until `use` takes one, or fails for another
  // reason than a name in use; the name taken becomes the file's path.
  template <typename Use>
  Status WithFreshName(Use use) {
    for (int attempt = 1;; ++attempt) {
      const auto candidate = platform::TemporaryNameBeside(target_);
      bool nameTaken = false;
      auto status = use(candidate, nameTaken);
      if (status.ok) {
        path_ = candidate;
        return status;
      }
      if (!nameTaken || attempt == platform::kTemporaryNameAttempts) {
        return status;
      }
    }
  }

  std::filesystem::path target_;
  std::filesystem::path path_;
  File file_;
  bool placed_ = false;
};

WriteStatus Failed(WriteStep step, Status status) {
  return {step, std::move(status.reason)};
}

}  // namespace

namespace platform {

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

}  // namespace platform

std::filesystem::path AbsolutePath(const std::filesystem::path& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path, error);
  if (error) {
    absolute = path;
  }
  return absolute.lexically_normal();
}

void ReserveBuffer(std::string& buffer, std::size_t capacity) {
  if (capacity <= buffer.capacity()) {
    return;
  }
  buffer.reserve(capacity);
  if (capacity >= kLargeBuffer) {
    platform::AdviseLargePages(buffer.data(), buffer.capacity());
  }
}

Status ReadWholeFile(const std::filesystem::path& file, std::string& bytes, std::stop_token stop) {
  bytes.clear();
  File in;
  if (auto status = File::OpenToRead(file, in); !status.ok) {
    return status;
  }
  std::size_t capacity = kUnknownSizeBuffer;
  if (const std::uint64_t size = in.Size(); size > 0 && size < bytes.max_size()) {
    // One spare byte, so the end of the file is seen without growing the buffer.
    capacity = static_cast<std::size_t>(size) + 1;
  }
  ReserveBuffer(bytes, capacity);
  static_assert(kReadPart <= kMaxChunk);
  std::size_t length = 0;
  for (;;) {
    if (stop.stop_requested()) {
      bytes.clear();
      return {false, {}};
    }
    if (length == bytes.capacity()) {
      ReserveBuffer(bytes, bytes.capacity() * 2);
    }
    const std::size_t part = std::min(bytes.capacity() - length, kReadPart);
    bytes.resize(length + part);
    std::size_t got = 0;
    auto status = in.Read(bytes.data() + length, part, got);
    if (!status.ok) {
      bytes.clear();
      return status;
    }
    length += got;
    bytes.resize(length);
    if (got == 0) {
      break;
    }
  }
  return {};  // closing the file lets writers in again
}

WriteStatus ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes,
                                std::stop_token stop) {
  const std::filesystem::path target = FollowLink(file);

  bool exists = false;
  if (auto status = platform::CheckReplaceable(target, exists); !status.ok) {
    return Failed(WriteStep::kCreate, std::move(status));
  }

  TemporaryFile temporary;
  if (auto status = temporary.CreateBeside(target); !status.ok) {
    return Failed(WriteStep::kCreate, std::move(status));
  }
  File& out = temporary.file();
  if (exists) {
    platform::TakeOverAttributes(target, out);
  }

  static_assert(kWritePart <= kMaxChunk);
  platform::DiskFollower disk(out);
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (stop.stop_requested()) {
      return {WriteStep::kStopped, {}};
    }
    std::size_t written = 0;
    if (auto status =
            out.Write(bytes.data() + done, std::min(bytes.size() - done, kWritePart), written);
        !status.ok) {
      return Failed(WriteStep::kWrite, std::move(status));
    }
    if (written == 0) {
      return {WriteStep::kWrite, platform::DiskFullReason()};
    }
    done += written;
    disk.Written(done);
  }
  // The flush waits for the disk; a stop does not wait for it. Once it is done, the new file
  // gets its name and takes the old one's place, which a stop no longer holds up: a save that
  // has begun to put its file in place finishes first (the rename also frees the old page's
  // blocks, which takes a moment for a large one).
  bool stopped = false;
  if (auto status = disk.FlushUnlessStopped(out, stop, stopped); stopped) {
    return {WriteStep::kStopped, {}};
  } else if (!status.ok) {
    return Failed(WriteStep::kWrite, std::move(status));
  }
  if (auto status = temporary.Name(); !status.ok) {
    return Failed(WriteStep::kCreate, std::move(status));
  }
  if (auto status = out.CloseWritten(); !status.ok) {
    return Failed(WriteStep::kWrite, std::move(status));
  }
  if (auto status = platform::PutInPlace(temporary.path(), target, exists); !status.ok) {
    return Failed(WriteStep::kCreate, std::move(status));
  }
  temporary.MarkPlaced();
  return {};
}

}  // namespace bidquill::os
