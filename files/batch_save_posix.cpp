// The shared save of a batch's pages on POSIX systems: folders opened once, the waiting pages
// made and named relative to them.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <set>
#include <system_error>
#include <utility>

#include "engine/errors.h"
#include "files/batch_save.h"
#include "files/file_error.h"
#include "files/os_files_platform.h"
#include "files/page_file.h"
#include "files/unnamed_files_posix.h"

namespace bidquill {
namespace {

using os::platform::CreateUnnamed;
using os::platform::LinkUnnamed;

std::string ReasonOf(int error) {
  return os::platform::TrimReason(std::generic_category().message(error));
}

std::string CannotCreate(const std::filesystem::path& file, int error) {
  return FileFailure(FileAction::kCreate, file, ReasonOf(error)).what();
}

int Descriptor(std::intptr_t native) {
  return static_cast<int>(native);
}

std::string NameIn(const std::filesystem::path& file) {
  return file.filename().string();
}

// What stands under a page's name in its folder.
enum class Standing {
  kNothing,
  kOldPage,  // a plain file that may be written: the page replaces it here
  kOther,    // a link, a folder, a read-only file or what cannot be looked at: the single save
             // follows the link or refuses the rest
};

Standing WhatStands(int folder, const std::string& name, struct stat& existing) {
  if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Standing::kNothing : Standing::kOther;
  }
  const bool writable = (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  return S_ISREG(existing.st_mode) && writable ? Standing::kOldPage : Standing::kOther;
}

// Gives the new page the old one's owner, where this process may, and permissions.
void TakeOverAttributes(int descriptor, const struct stat& old) {
  // The owner goes first, since changing it clears set-id bits.
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    [[maybe_unused]] const int ignored = ::fchown(descriptor, old.st_uid, old.st_gid);
  }
  ::fchmod(descriptor, old.st_mode & 07777);
}

// Whether the open folder holds no entry.
bool HoldsNothing(int folder) {
  const int copy = ::dup(folder);
  DIR* entries = copy < 0 ? nullptr : ::fdopendir(copy);
  if (entries == nullptr) {
    if (copy >= 0) {
      ::close(copy);
    }
    return false;
  }
  bool empty = true;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(entries);
  return empty;
}

// A new hidden file beside `file` under a fresh temporary name, put into `temporary`. Throws
// FileError when none can be created.
int CreateNamed(int folder, const std::filesystem::path& file, std::string& temporary) {
  for (int attempt = 1;; ++attempt) {
    temporary = NameIn(os::platform::TemporaryNameBeside(file));
    const int descriptor =
        ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      return descriptor;
    }
    if (errno != EEXIST || attempt == os::platform::kTemporaryNameAttempts) {
      throw FileError(CannotCreate(file, errno));
    }
  }
}

// Throws away a waiting page: a file without a name vanishes when it is closed.
void Drop(const BatchSave::Page& page) {
  if (page.unnamed >= 0) {
    ::close(Descriptor(page.unnamed));
  } else {
    ::unlinkat(Descriptor(page.folder), page.temporary.c_str(), 0);
  }
}

enum class Writing { kDone, kFailed, kStopped };

// Writes the whole page to the descriptor, looking for a stop between the parts.
Writing WriteAll(int descriptor, std::string_view page, const std::stop_token& stop) {
  std::size_t done = 0;
  while (done < page.size()) {
    if (stop.stop_requested()) {
      return Writing::kStopped;
    }
    const ssize_t written = ::write(descriptor, page.data() + done,
                                    std::min(page.size() - done, os::platform::kMaxChunk));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return Writing::kFailed;  // a full disk, say
    }
    done += static_cast<std::size_t>(written);
  }
  return Writing::kDone;
}

// Flushes everything written to the file system that holds the folder (Linux); false where the
// system has no such call or it fails, and each page must be flushed on its own.
bool FlushFileSystem(int folder) {
#ifdef __linux__
  return ::syncfs(folder) == 0;
#else
  (void)folder;
  return false;
#endif
}

// Flushes one waiting page; false when its bytes did not reach the disk.
bool FlushPage(const BatchSave::Page& page) {
  int descriptor = Descriptor(page.unnamed);
  if (page.unnamed < 0) {
    descriptor = ::openat(Descriptor(page.folder), page.temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
      return false;
    }
  }
  // EINVAL: the file system has nothing to flush to.
  const bool flushed = ::fsync(descriptor) == 0 || errno == EINVAL;
  if (page.unnamed < 0) {
    ::close(descriptor);
  }
  return flushed;
}

// The page a file without a name holds; false when it cannot be read back.
bool ReadBack(const BatchSave::Page& page, std::string& text) {
  struct stat info {};
  if (::fstat(Descriptor(page.unnamed), &info) != 0) {
    return false;
  }
  text.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::pread(Descriptor(page.unnamed), text.data() + done, text.size() - done,
                                static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// Saves the page over a file that took its name since it was staged, as WritePageFile saves a
// page over an old one; the error, or empty.
std::string SaveOverTakenName(const BatchSave::Page& page) {
  std::string text;
  if (!ReadBack(page, text)) {
    return "Stream write error";
  }
  try {
    WritePageFile(page.file, text);
  } catch (const FileError& error) {
    return error.what();
  }
  return {};
}

// Gives a file without a name a fresh temporary name beside its page; 0 or the error.
int LinkUnderTemporaryName(BatchSave::Page& page) {
  for (int attempt = 1;; ++attempt) {
    page.temporary = NameIn(os::platform::TemporaryNameBeside(page.file));
    const int error =
        LinkUnnamed(Descriptor(page.unnamed), Descriptor(page.folder), page.temporary.c_str());
    if (error != EEXIST || attempt == os::platform::kTemporaryNameAttempts) {
      if (error != 0) {
        page.temporary.clear();
      }
      return error;
    }
  }
}

// Gives the waiting page its name; the error, or empty, and then the page is in place.
std::string PutInPlace(BatchSave::Page& page) {
  const int folder = Descriptor(page.folder);
  const std::string name = NameIn(page.file);
  if (page.unnamed >= 0 && !page.replaces) {
    const int error = LinkUnnamed(Descriptor(page.unnamed), Descriptor(page.folder), name.c_str());
    if (error == EEXIST) {
      return SaveOverTakenName(page);
    }
    return error == 0 ? std::string() : CannotCreate(page.file, error);
  }
  // An old page is replaced in one step by a rename, from a name of the new page's own.
  if (page.unnamed >= 0) {
    if (const int error = LinkUnderTemporaryName(page); error != 0) {
      return CannotCreate(page.file, error);
    }
  }
  if (::renameat(folder, page.temporary.c_str(), folder, name.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(folder, page.temporary.c_str(), 0);
    return CannotCreate(page.file, error);
  }
  return {};
}

void CloseUnnamed(const BatchSave::Page& page) {
  if (page.unnamed >= 0) {
    ::close(Descriptor(page.unnamed));
  }
}

}  // namespace

BatchSave::~BatchSave() {
  Discard();
  for (const auto& [path, folder] : folders_) {
    if (folder.descriptor >= 0) {
      ::close(Descriptor(folder.descriptor));
    }
  }
}

BatchSave::OpenFolder BatchSave::Folder(const std::filesystem::path& folder) {
  const std::lock_guard lock(mutex_);
  const auto [known, added] = folders_.try_emplace(folder);
  if (added) {
    const int descriptor =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    known->second = {descriptor, descriptor >= 0 && HoldsNothing(descriptor)};
  }
  return known->second;
}

bool BatchSave::Stage(std::size_t key, const std::filesystem::path& file, std::string_view page,
                      std::stop_token stop, Page& staged) {
  // The single save tells why a folder cannot be used, and knows what to do with a page already
  // there.
  const auto saveSingly = [&] {
    WritePageFile(file, page, std::move(stop));
    return false;
  };
  const OpenFolder folder = Folder(file.parent_path());
  if (folder.descriptor < 0) {
    return saveSingly();
  }
  const int in = Descriptor(folder.descriptor);
  const std::string name = NameIn(file);
  struct stat existing {};
  Standing standing = Standing::kNothing;
  // In a folder that held something, an old page is the rule: the name is looked up before
  // anything is made.
  if (!folder.heldNothing) {
    standing = WhatStands(in, name, existing);
  }
  if (standing == Standing::kOther) {
    return saveSingly();
  }
  Page waiting{
      key, file, folder.descriptor, CreateUnnamed(in, "."), {}, standing == Standing::kOldPage};
  int descriptor = Descriptor(waiting.unnamed);
  if (waiting.unnamed < 0) {
    // A renamed file replaces whatever stands under its name, so the name is looked up in any
    // folder.
    if (folder.heldNothing) {
      standing = WhatStands(in, name, existing);
      if (standing == Standing::kOther) {
        return saveSingly();
      }
      waiting.replaces = standing == Standing::kOldPage;
    }
    descriptor = CreateNamed(in, file, waiting.temporary);
  }
  if (waiting.replaces) {
    TakeOverAttributes(descriptor, existing);
  }
  const Writing writing = WriteAll(descriptor, page, stop);
  // A named waiting file is closed now; Commit flushes it by its name.
  if (waiting.unnamed < 0) {
    ::close(descriptor);
  }
  if (writing != Writing::kDone) {
    Drop(waiting);
    if (writing == Writing::kStopped) {
      throw BuildCancelled();
    }
    throw FileError("Stream write error");
  }
  staged = std::move(waiting);
  return true;
}

void BatchSave::Add(Page page) {
  const std::lock_guard lock(mutex_);
  staged_.push_back(std::move(page));
}

std::vector<BatchSave::Placed> BatchSave::Commit() {
  std::vector<Page> pages;
  {
    const std::lock_guard lock(mutex_);
    pages.swap(staged_);
  }
  std::vector<Placed> placed;
  if (pages.empty()) {
    return placed;
  }
  std::set<std::intptr_t> folders;
  for (const Page& page : pages) {
    folders.insert(page.folder);
  }
  // Everything on disk before any page takes its place: the whole file system at once where the
  // system can, else page by page.
  std::set<std::intptr_t> unflushed;
  for (const std::intptr_t folder : folders) {
    if (!FlushFileSystem(Descriptor(folder))) {
      unflushed.insert(folder);
    }
  }
  for (Page& page : pages) {
    if (unflushed.contains(page.folder) && !FlushPage(page)) {
      Drop(page);
      placed.push_back({page.key, "Stream write error"});
      continue;
    }
    placed.push_back({page.key, PutInPlace(page)});
    CloseUnnamed(page);
  }
  // The flush of the file system that comes next writes the new names too.
  unflushedNames_.insert(folders.begin(), folders.end());
  return placed;
}

void BatchSave::FlushNames() {
  for (const std::intptr_t folder : unflushedNames_) {
    ::fsync(Descriptor(folder));
  }
  unflushedNames_.clear();
}

void BatchSave::Discard() {
  std::vector<Page> pages;
  {
    const std::lock_guard lock(mutex_);
    pages.swap(staged_);
  }
  for (const Page& page : pages) {
    Drop(page);
  }
}

}  // namespace bidquill
