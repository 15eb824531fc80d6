// The file-system calls on Windows. Paths are wide; 8-bit path text is in the system's ANSI
// code page; reasons are FormatMessage texts.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "files/os_files.h"
#include "files/os_files_platform.h"

namespace bidquill::os {
namespace {

Status Failure(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string reason = (length != 0 && text != nullptr) ? std::string(text, length)
                                                        : "System error " + std::to_string(code);
  if (text != nullptr) {
    LocalFree(text);
  }
  return {false, platform::TrimReason(std::move(reason))};
}

HANDLE Handle(const platform::File& file) {
  return reinterpret_cast<HANDLE>(file.native());
}

std::intptr_t Native(HANDLE handle) {
  return reinterpret_cast<std::intptr_t>(handle);
}

}  // namespace

namespace platform {

Status File::OpenToRead(const std::filesystem::path& path, File& opened) {
  opened.Close();
  // Sharing only reading keeps every other writer out while the file is open, and fails when
  // someone already has it open for writing or shares no reading.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Failure(GetLastError());
  }
  opened.native_ = Native(handle);
  return {};
}

Status File::CreateNew(const std::filesystem::path& path, File& created, bool& nameTaken) {
  created.Close();
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    nameTaken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return Failure(error);
  }
  created.native_ = Native(handle);
  return {};
}

bool File::CreateUnnamedBeside(const std::filesystem::path& /*target*/, File& /*created*/) {
  return false;  // every new file has a name on Windows
}

Status File::Name(const std::filesystem::path& /*path*/, bool& nameTaken) {
  nameTaken = false;
  return Failure(ERROR_NOT_SUPPORTED);
}

std::uint64_t File::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(Handle(*this), &size) || size.QuadPart < 0) {
    return 0;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

Status File::Read(char* into, std::size_t size, std::size_t& got) {
  DWORD count = 0;
  if (!ReadFile(Handle(*this), into, static_cast<DWORD>(size), &count, nullptr)) {
    return Failure(GetLastError());
  }
  got = count;
  return {};
}

Status File::Write(const char* from, std::size_t size, std::size_t& written) {
  DWORD count = 0;
  if (!WriteFile(Handle(*this), from, static_cast<DWORD>(size), &count, nullptr)) {
    return Failure(GetLastError());
  }
  written = count;
  return {};
}

Status File::Flush() {
  if (!FlushFileBuffers(Handle(*this))) {
    return Failure(GetLastError());
  }
  return {};
}

Status File::Duplicate(File& copy) const {
  copy.Close();
  HANDLE duplicate = INVALID_HANDLE_VALUE;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, Handle(*this), process, &duplicate, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return Failure(GetLastError());
  }
  copy.native_ = Native(duplicate);
  return {};
}

Status File::CloseWritten() {
  const HANDLE handle = Handle(*this);
  native_ = -1;
  if (!CloseHandle(handle)) {
    return Failure(GetLastError());
  }
  return {};
}

void File::Close() {
  if (IsOpen()) {
    CloseHandle(Handle(*this));
    native_ = -1;
  }
}

Status CheckReplaceable(const std::filesystem::path& target, bool& exists) {
  exists = false;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? Status{} : Failure(error);
  }
  // Both are refused with the reason Windows gives for opening them for writing.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return Failure(ERROR_ACCESS_DENIED);
  }
  exists = true;
  return {};
}

void TakeOverAttributes(const std::filesystem::path& /*target*/, File& /*replacement*/) {
  // ReplaceFileW in PutInPlace does this.
}

Status PutInPlace(const std::filesystem::path& replacement, const std::filesystem::path& target,
                  bool targetExists) {
  if (!targetExists) {
    if (!MoveFileExW(replacement.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return Failure(GetLastError());
    }
    return {};
  }
  // ReplaceFileW gives the new file the old one's creation time, attributes, access control
  // and named streams. Without a backup name it may fail after the old file is gone
  // (ERROR_UNABLE_TO_MOVE_REPLACEMENT); with one, the old file is only ever renamed, and is
  // put back below when the new one could not take its place. Failing to carry the old
  // attributes over (no right to change access control, say) does not stop the page being
  // saved.
  const auto backup = TemporaryNameBeside(target);
  if (ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(),
                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    DeleteFileW(backup.c_str());
    return {};
  }
  const DWORD error = GetLastError();
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    MoveFileExW(backup.c_str(), target.c_str(), 0);
  }
  return Failure(error);
}

void RemoveFile(const std::filesystem::path& path) {
  DeleteFileW(path.c_str());
}

bool NameRemovableWhileOpen() {
  return false;
}

std::string DiskFullReason() {
  return Failure(ERROR_HANDLE_DISK_FULL).reason;
}

void StartWriteBack(File& /*file*/, std::uint64_t /*from*/, std::uint64_t /*to*/) {
  // Windows flushes a file only as a whole: the final flush writes all of it.
}

void AdviseLargePages(void* /*data*/, std::size_t /*size*/) {
  // Large pages on Windows need a privilege and an allocation of their own: plain pages here.
}

}  // namespace platform

std::filesystem::path PathFromText(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return std::filesystem::path(wide);
}

std::string PathText(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) {
    return {};
  }
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                      nullptr, nullptr);
  return text;
}

bool IsExistingFile(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

Status ExecutableFolder(std::filesystem::path& folder) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return Failure(GetLastError());
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    // The name was cut short: try again with more room.
    buffer.resize(buffer.size() * 2);
  }
  folder = std::filesystem::path(buffer).parent_path();
  return {};
}

}  // namespace bidquill::os
