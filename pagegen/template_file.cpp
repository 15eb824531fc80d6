/*
 * Loads a template whole, cuts it at the first zero byte and rewrites its line breaks as CR LF,
 * the form the expansion takes.
 */
#include "pagegen/template_file.h"

#include <cstring>

#include "pagegen/file_error.h"
#include "pagegen/os_files.h"

namespace bidquill {

std::string ToWorkText(std::string_view bytes) {
  if (const auto zero = bytes.find('\0'); zero != std::string_view::npos) {
    bytes = bytes.substr(0, zero);
  }
  std::string text;
  // Leaves room for the byte each lone CR or LF gains; with many short lines the string simply
  // grows further.
  text.reserve(bytes.size() + bytes.size() / 32 + 2);
  const char* next = bytes.data();
  const char* const end = next + bytes.size();
  while (next != end) {
    // Copy the run of bytes up to the next CR or LF in one go.
    const char* lineEnd = next;
    while (lineEnd != end && *lineEnd != '\r' && *lineEnd != '\n') {
      ++lineEnd;
    }
    text.append(next, lineEnd);
    if (lineEnd == end) {
      break;
    }
    text += "\r\n";
    // CR LF counts as one break, so "a\r\r\nb" has two: a lone CR, then the pair. The end test
    // stops a final CR from reading past the text.
    const bool crLf = *lineEnd == '\r' && lineEnd + 1 != end && lineEnd[1] == '\n';
    next = lineEnd + (crLf ? 2 : 1);
  }
  return text;
}

std::string ReadTemplateFile(const std::filesystem::path& file) {
  std::string bytes;
  const auto status = os::ReadWholeFile(file, bytes);
  if (!status.ok) {
    throw FileError("Cannot open file \"" + os::PathText(os::AbsolutePath(file)) + "\". " +
                    status.reason);
  }
  return ToWorkText(bytes);
}

}  // namespace bidquill
