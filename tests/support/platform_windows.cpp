/*
 * Gives the tests Windows' own message texts, trimmed at the end, and the program's folder.
 * Several faults share one text because Windows reports them with the same error code.
 */
#include <windows.h>

#include "support/platform.h"

namespace bidquill::testing {
namespace {

std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in the pointer
  // passed, hence the cast and the LocalFree.
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  // The pointer stays null when the call fails; the message is then empty, and the trim erases
  // from npos + 1 = 0, which is harmless.
  std::string message = text != nullptr ? text : "";
  LocalFree(text);
  // The message ends in a full stop and a line break.
  message.erase(message.find_last_not_of(" \r\n.") + 1);
  return message;
}

}  // namespace

std::string ReasonFor(Fault fault) {
  switch (fault) {
    case Fault::kNoSuchFile:
      return SystemMessage(ERROR_FILE_NOT_FOUND);
    case Fault::kNoSuchFolder:
    case Fault::kFileForFolder:
      return SystemMessage(ERROR_PATH_NOT_FOUND);
    case Fault::kFolderInTheWay:
    case Fault::kReadOnly:
      return SystemMessage(ERROR_ACCESS_DENIED);
    case Fault::kInUse:
      return SystemMessage(ERROR_SHARING_VIOLATION);
  }
  return "(unknown fault)";
}

std::filesystem::path TestProgramFolder() {
  wchar_t buffer[32768];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
  return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

}  // namespace bidquill::testing
