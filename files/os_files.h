#pragma once

// The few file-system services the page build needs, for POSIX systems (Linux, macOS) and for
// Windows. Paths given as 8-bit text are in the system code page on Windows and taken as bytes
// elsewhere. Nothing here throws for an OS failure: each call reports the system's reason text,
// and the callers turn it into the message the seller sees.

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

namespace bidquill::os {

// The outcome of an OS call: ok, or the system's reason for the failure (strerror or
// FormatMessage text) with its trailing blanks and full stops removed.
struct Status {
  bool ok = true;
  std::string reason;
};

// Which step of ReplaceFileContents failed.
enum class WriteStep {
  kNone,     // the file was written
  kCreate,   // the file could not be created or replaced; nothing was changed
  kWrite,    // writing or flushing the new contents failed; nothing was changed
  kStopped,  // a stop was requested before the new contents took the old ones' place; nothing
             // was changed
};

struct WriteStatus {
  WriteStep failed = WriteStep::kNone;
  std::string reason;
};

// The path named by 8-bit text, and a path as 8-bit text for messages. On Windows the text is
// converted from and to the system's ANSI code page; elsewhere the bytes are the path.
std::filesystem::path PathFromText(const std::string& text);
std::string PathText(const std::filesystem::path& path);

// The absolute, lexically normalised form of a path; a relative path is taken from the current
// directory. The file system is not consulted, so symbolic links stay as written.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

// True when the path names an existing regular file; a symbolic link to one counts, a folder
// does not.
bool IsExistingFile(const std::filesystem::path& path);

// Reads the whole file into bytes, opened for reading only while other processes are kept from
// writing it: a share mode that denies writers on Windows, a shared lock elsewhere (a file that
// another process holds with an exclusive lock cannot be opened). A stop request is looked for
// between the parts of the reading; it ends the reading with nothing read and a failure without
// a reason, which the caller tells from the others by its stop token.
Status ReadWholeFile(const std::filesystem::path& file, std::string& bytes,
                     std::stop_token stop = {});

// The folder that holds the running executable, as the OS reports it.
Status ExecutableFolder(std::filesystem::path& folder);

// Reserves room for at least `capacity` bytes in buffer. A large buffer is filled faster when
// its fresh memory comes in large pages: where the system offers them (transparent huge pages on
// Linux) they are asked for before the memory is first touched, which spares most of the page
// faults of filling it. Elsewhere this is a plain reserve.
void ReserveBuffer(std::string& buffer, std::size_t capacity);

// Makes bytes the contents of file without ever leaving a short file behind: the bytes go to a
// new file in the same folder, are flushed to disk, and that file then takes the place of the
// old one in one step. On failure the previous file is untouched and the temporary file is
// removed. The new file keeps the old one's owner and permissions (POSIX) or its attributes as
// ReplaceFileW carries them over (Windows). A target that is a folder, or an existing file with
// no write permission at all (read-only on Windows), is refused as not creatable. A symbolic
// link at the target is followed, so the link stays and the file it names is replaced.
// A stop request is looked for between the parts of the writing, and is not kept waiting by the
// flush; it ends the writing like a failure, with kStopped. Once the new file is on disk it takes
// the old one's place, and a stop no longer holds that up.
WriteStatus ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes,
                                std::stop_token stop = {});

}  // namespace bidquill::os
