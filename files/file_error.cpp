/*
 * Both forms build one message: the path form makes its path absolute, then passes it to the named
 * form.
 */
#include "files/file_error.h"

#include "files/os_files.h"

namespace bidquill {

FileError FileFailureNamed(FileAction action, std::string_view shownName, std::string_view reason) {
  std::string message =
      action == FileAction::kOpen ? "Cannot open file \"" : "Cannot create file \"";
  message.append(shownName).append("\". ").append(reason);
  return FileError(message);
}

FileError FileFailure(FileAction action, const std::filesystem::path& path,
                      std::string_view reason) {
  // When the path cannot be made absolute, the message shows it as given, only normalized.
  return FileFailureNamed(action, os::PathText(os::AbsolutePath(path)), reason);
}

}  // namespace bidquill
