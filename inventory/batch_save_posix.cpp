/*
 * Writes each new page under a temporary name and renames whole groups into place once their bytes
 * are flushed. Stage writes without taking the mutex, so that building threads can write side by
 * side; the page it hands back must go through Add before Commit or Discard can see it. Commit and
 * Discard swap the shared list out under the mutex and then work on their own list, so that pages
 * added meanwhile wait for the next group. The destructor discards whatever is still listed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>
#include <utility>

#include "engine/errors.h"
#include "files/file_error.h"
#include "files/os_files.h"
#include "files/os_files_platform.h"
#include "files/page_file.h"
#include "inventory/batch_save.h"

namespace bidquill {
namespace {

std::string Reason(int error) {
  return os::platform::TrimReason(std::generic_category().message(error));
}

std::string CannotCreate(const std::filesystem::path& file, const std::string& reason) {
  return FileFailure(FileAction::kCreate, file, reason).what();
}

// Flushes everything written to the file system that holds the folder (Linux), or reports that
// each file must be flushed on its own.
bool FlushFileSystem(const std::filesystem::path& folder, int& error) {
#ifdef __linux__
  // The parent path of a plain `page.html` is empty, which open would refuse, so the current
  // folder is opened instead.
  const int descriptor =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    error = errno;
    return false;
  }
  const bool flushed = ::syncfs(descriptor) == 0;
  error = errno;
  ::close(descriptor);
  return flushed;
#else
  (void)folder;
  error = ENOSYS;
  return false;
#endif
}

bool FlushFile(const std::filesystem::path& file, int& error) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    error = errno;
    return false;
  }
  // EINVAL says that the file does not support fsync, and counts as flushed; other errors make the
  // flush fail.
  const bool flushed = ::fsync(descriptor) == 0 || errno == EINVAL;
  error = errno;
  ::close(descriptor);
  return flushed;
}

// A rename changes the folder's own data, so the folder is flushed for the new names to outlast a
// power cut. The pages are in place by then, so a failure here is not reported.
void FlushFolder(const std::filesystem::path& folder) {
  const int descriptor =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    ::fsync(descriptor);
    ::close(descriptor);
  }
}

}  // namespace

BatchSave::~BatchSave() {
  Discard();
}

bool BatchSave::Stage(std::size_t key, const std::filesystem::path& file, std::string_view page,
                      std::stop_token stop, Page& staged) {
  struct stat existing {};
  // lstat does not follow links, so even a link that leads nowhere counts as something there.
  if (::lstat(file.c_str(), &existing) == 0 || errno != ENOENT) {
    // Something is there (or cannot be looked at): the single save knows what to do with it.
    WritePageFile(file, page, std::move(stop));
    return false;
  }
  os::platform::File out;
  std::filesystem::path temporary;
  // A taken name is answered with another, 101 tries in all; other failures end the search at
  // once. The message names the page, not the temporary file.
  for (int attempt = 0;; ++attempt) {
    temporary = os::platform::TemporaryNameBeside(file);
    bool nameTaken = false;
    const os::Status status = os::platform::File::CreateNew(temporary, out, nameTaken);
    if (status.ok) {
      break;
    }
    if (!nameTaken || attempt == 100) {
      throw FileError(CannotCreate(file, status.reason));
    }
  }
  const auto fail = [&](const std::string& message) {
    out.Close();
    os::platform::RemoveFile(temporary);
    throw FileError(message);
  };
  std::size_t done = 0;
  while (done < page.size()) {
    if (stop.stop_requested()) {
      out.Close();
      os::platform::RemoveFile(temporary);
      throw BuildCancelled();
    }
    std::size_t written = 0;
    const os::Status status = out.Write(
        page.data() + done, std::min(page.size() - done, os::platform::kMaxChunk), written);
    // A write that takes no bytes would be repeated for ever, so it counts as a failure.
    if (!status.ok || written == 0) {
      fail("Stream write error");
    }
    done += written;
  }
  // Flushed with the others in Commit, which reports what failed to reach the disk.
  out.Close();
  staged = {key, std::move(temporary), file};
  return true;
}

void BatchSave::Add(Page page) {
  const std::lock_guard lock(mutex_);
  staged_.push_back(std::move(page));
}

std::size_t BatchSave::Staged() const {
  const std::lock_guard lock(mutex_);
  return staged_.size();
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
  std::set<std::filesystem::path> folders;
  for (const Page& page : pages) {
    folders.insert(page.file.parent_path());
  }
  // Everything on disk before any page takes its place.
  std::string flushError;
  // Where syncfs works, 512 pages in one folder need one flush instead of 512. Where it does not,
  // each temporary file of that folder is flushed alone, and one failure drops the whole group.
  for (const auto& folder : folders) {
    int error = 0;
    if (!FlushFileSystem(folder, error)) {
      for (const Page& page : pages) {
        if (page.file.parent_path() == folder && !FlushFile(page.temporary, error)) {
          flushError = "Stream write error";
        }
      }
    }
  }
  // The temporary file lies in the page's own folder, so rename can put it in place whole. A page
  // that cannot be renamed is reported under its key, and the others go on.
  for (const Page& page : pages) {
    if (!flushError.empty()) {
      os::platform::RemoveFile(page.temporary);
      placed.push_back({page.key, flushError});
    } else if (::rename(page.temporary.c_str(), page.file.c_str()) != 0) {
      const int error = errno;
      os::platform::RemoveFile(page.temporary);
      placed.push_back({page.key, CannotCreate(page.file, Reason(error))});
    } else {
      placed.push_back({page.key, {}});
    }
  }
  for (const auto& folder : folders) {
    FlushFolder(folder);
  }
  return placed;
}

void BatchSave::Discard() {
  std::vector<Page> pages;
  {
    const std::lock_guard lock(mutex_);
    pages.swap(staged_);
  }
  for (const Page& page : pages) {
    os::platform::RemoveFile(page.temporary);
  }
}

}  // namespace bidquill
