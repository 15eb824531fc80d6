#pragma once

// The slow ends of writing a large file, kept off the way of a build that is stopped: the flush
// that waits for the disk, and the close that frees the blocks of a file given up. Both finish
// on a thread of their own when nobody needs to wait for them. The threads hold nothing but the
// file, so the process may end while they run; the system then finishes the close itself.

#include <stop_token>

#include "files/os_files_platform.h"

namespace bidquill::os::platform {

// Closes the file on a thread of its own (or here, when no thread can be started).
void CloseInBackground(File file);

// Flushes what was written to the file to the disk, as File::Flush does, unless a stop is
// requested first. Then `stopped` is set and the call returns at once: the file moves to the
// flush, which closes it when the disk is done, and `file` is left closed. Where a file's name
// cannot be removed while it is open, the flush is waited for, so that the caller can remove the
// file after a stop.
Status FlushUnlessStopped(File& file, std::stop_token stop, bool& stopped);

}  // namespace bidquill::os::platform
