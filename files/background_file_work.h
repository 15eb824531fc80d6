#pragma once

// The slow ends of writing a large file, kept off the way of a build that is stopped: the disk's
// writing of the file and the final flush, and the close that frees the blocks of a file given
// up. Both run on threads of their own, which hold nothing but their own descriptor of the file,
// so the process may end while they run; the system then finishes the close itself.

#include <cstdint>
#include <memory>
#include <stop_token>

#include "files/os_files_platform.h"

namespace bidquill::os::platform {

// Closes the file on a thread of its own (or here, when no thread can be started).
void CloseInBackground(File file);

// Follows the writing of a new file on a thread of its own: it starts the disk's writing of each
// part as soon as the part is written, so that the disk keeps up with the writing, and flushes the
// file when asked. The writer never waits for the disk but in FlushUnlessStopped, and not there
// once a stop is requested. Where a file's name cannot be removed while it is open, or no thread
// can be started, nothing follows the writing and the flush is made and waited for here, so that
// the caller can remove the file after a stop.
class DiskFollower {
 public:
  explicit DiskFollower(const File& file);
  // Lets the thread go: it ends after the call it is in.
  ~DiskFollower();
  DiskFollower(const DiskFollower&) = delete;
  DiskFollower& operator=(const DiskFollower&) = delete;

  // The first `size` bytes of the file are written.
  void Written(std::uint64_t size);

  // Flushes what was written to the file to the disk, as File::Flush does, unless a stop is
  // requested first: then `stopped` is set and the call returns at once, leaving the flush to
  // end on its own.
  Status FlushUnlessStopped(File& file, std::stop_token stop, bool& stopped);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;  // null when nothing follows the writing
};

}  // namespace bidquill::os::platform
