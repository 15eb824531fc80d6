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

  // Opens an existing file for reading only, keeping other processes from writing it while it
  // is open: a share mode that denies writers on Windows, a shared lock elsewhere.
  static Status OpenToRead(const std::filesystem::path& path, File& opened);

  // Creates a new file for writing. Fails when the name is already in use, and then sets
  // nameTaken, so that the caller can try another name.
  static Status CreateNew(const std::filesystem::path& path, File& created, bool& nameTaken);

  bool IsOpen() const { return native_ != -1; }
  std::intptr_t native() const { return native_; }

  // The file's size as the system reports it; 0 when it reports none.
  std::uint64_t Size() const;

  // Reads at most size bytes (size is at most kMaxChunk); got is 0 at the end of the file.
  Status Read(char* into, std::size_t size, std::size_t& got);

  // Writes at most size bytes (size is at most kMaxChunk); written may be fewer.
  Status Write(const char* from, std::size_t size, std::size_t& written);

  // Flushes what was written to the disk, then closes the file.
  Status FlushAndClose();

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

// Starts writing bytes [from, to) of the file, just written, to the disk without waiting for
// them, and waits until the bytes before `from` are on the disk: the disk follows the writing a
// part behind, so that the final flush has only the last part left to wait for. Reports a failure
// to write those bytes. Where the system has no such call this does nothing, and the final flush
// does all of it.
Status WriteBehind(File& file, std::uint64_t from, std::uint64_t to);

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

}  // namespace bidquill::os::platform
