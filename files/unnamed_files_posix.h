#pragma once

// Files without a name (O_TMPFILE on Linux): a new file that no path leads to until it is given a
// name, so that whatever a failure, a stop or a crash leaves behind is never seen and vanishes
// when the file is closed. Where the system or the file system offers none, the callers use a
// named temporary file instead.

namespace bidquill::os::platform {

// A new file, open for reading and writing, with no name, in `folder` (a path taken from `at`, a
// folder descriptor or AT_FDCWD); -1 where the system offers none or the folder refuses it.
// Mode 0666, so the umask shapes it like any new file.
int CreateUnnamed(int at, const char* folder);

// Gives the file without a name the name `name` (a path taken from `at`); 0 or the error, EEXIST
// when the name is taken.
int LinkUnnamed(int file, int at, const char* name);

}  // namespace bidquill::os::platform
