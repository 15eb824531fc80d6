#pragma once

// The OS calls behind os_files.h. Each platform has one file that implements them:
// os_files_posix.cpp (Linux, macOS) and os_files_windows.cpp; the build compiles the one that
// fits. The steps both platforms share (the read and write loops, temporary names, the order of
// a replace) are written once in os_files.cpp on top of these calls. A call that can fail
// reports the system's reason text in a Status.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "files/os_files.h"

namespace bidquill::os::platform {

// Largest amount handed to one read or write call; keeps the count within what every system
// accepts in one call (a DWORD on Windows).
inline constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// An open file, closed when it goes out of scope. It holds a POSIX descriptor or a Windows
// handle; -1 stands for none on both (on Windows it is INVALID_HANDLE_VALUE).
class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : native_(std::exchange(other.native_, -1)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      native_ = std::exchange(other.native_, -1);
    }
    return *this;
  }

  // Opens an existing file for reading only, keeping other processes from writing it while it
  // is open: a share mode that denies writers on Windows, a shared lock elsewhere.
  static Status OpenToRead(const std::filesystem::path& path, File& opened);

  // Creates a new file for writing. Fails when the name is already in use, and then sets
  // nameTaken, so that the caller can try another name.
  static Status CreateNew(const std::filesystem::path& path, File& created, bool& nameTaken);

  // Creates a new file for writing in the folder of target that has no name until Name gives it
  // one, where the system offers such files; false elsewhere (CreateNew then makes a named one).
  // Whatever becomes of the file before it has a name, closing it leaves nothing behind.
  static bool CreateUnnamedBeside(const std::filesystem::path& target, File& created);

  // Gives a file made by CreateUnnamedBeside the name `path`. Fails when the name is already in
  // use, and then sets nameTaken.
  Status Name(const std::filesystem::path& path, bool& nameTaken);

  bool IsOpen() const { return native_ != -1; }
  std::intptr_t native() const { return native_; }

  // The file's size as the system reports it; 0 when it reports none.
  std::uint64_t Size() const;

  // Reads at most size bytes (size is at most kMaxChunk); got is 0 at the end of the file.
  Status Read(char* into, std::size_t size, std::size_t& got);

  // Writes at most size bytes (size is at most kMaxChunk); written may be fewer.
  Status Write(const char* from, std::size_t size, std::size_t& written);

  // Flushes what was written to the disk.
  Status Flush();

  // Opens a second descriptor of the same open file, closed on its own.
  Status Duplicate(File& copy) const;

  // Closes a file that was written, reporting a failure that some file systems (network ones)
  // report only then.
  Status CloseWritten();

  // Closes the file, if open, ignoring any error.
  void Close();

 private:
  std::intptr_t native_ = -1;
};

// Refuses a target that the replace would wrongly get past: a folder, or a file that may not be
// written (a rename could still put a new file in its place). Sets exists when there is a file
// to replace.
Status CheckReplaceable(const std::filesystem::path& target, bool& exists);

// Gives the new file, before its contents are written, what it keeps of the file it replaces
// where putting it in place does not (owner and permissions on POSIX; nothing on Windows, where
// the replace itself carries the old file's attributes over).
void TakeOverAttributes(const std::filesystem::path& target, File& replacement);

// Puts the closed replacement file in the target's place in one step. On failure the target is
// as it was and the replacement file is still there under its own name.
Status PutInPlace(const std::filesystem::path& replacement, const std::filesystem::path& target,
                  bool targetExists);

// Deletes a file, ignoring any error.
void RemoveFile(const std::filesystem::path& path);

// Whether a file's name can be removed while the file is still open (POSIX). A file given up
// then loses its name at once and is closed later, when nothing waits for it: closing is when the
// system frees the blocks of a file without a name, which takes a while for a large one. Windows
// removes no open file, so there a file is closed and then removed.
bool NameRemovableWhileOpen();

// Starts writing bytes [from, to) of the file to the disk without waiting for them, where the
// system has such a call; does nothing elsewhere. A failure to write shows in the final flush.
void StartWriteBack(File& file, std::uint64_t from, std::uint64_t to);

// Asks the system to back the given memory, not yet touched, with large pages where it can; does
// nothing where it cannot.
void AdviseLargePages(void* data, std::size_t size);

// The reason given when a write call wrote nothing: the disk is full.
std::string DiskFullReason();

// Shared by both platforms (os_files.cpp).

// The system's reason text without its trailing blanks and full stops.
std::string TrimReason(std::string reason);

// A fresh name in the folder of target, for a file that will take its place or keep its old
// contents for a moment. It only needs to be unlikely to be in use: such files are created with
// "must not exist", and another name is tried when it does.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target);

// How many such names to try before giving up.
inline constexpr int kTemporaryNameAttempts = 100;

}  // namespace bidquill::os::platform
