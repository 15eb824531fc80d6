#include "support/open_in_other_process.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace bidquill::testing {
namespace {

constexpr const wchar_t* kHoldOpen = L"--bidquill-hold-open";
constexpr const wchar_t* kTryOpen = L"--bidquill-try-open";

// The process's command line, split as the C runtime splits it.
std::vector<std::wstring> Arguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> result(arguments, arguments + count);
  LocalFree(arguments);
  return result;
}

std::wstring ThisProgram() {
  std::wstring buffer(32768, L'\0');
  buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())));
  return buffer;
}

std::wstring CommandLine(const wchar_t* flag, const std::filesystem::path& file, OpenMode mode) {
  return L"\"" + ThisProgram() + L"\" " + flag + L" " + std::to_wstring(mode.access) + L" " +
         std::to_wstring(mode.share) + L" \"" + file.wstring() + L"\"";
}

// Starts this program again with the given command line; its standard input and output, when
// given, are the pipe ends passed.
HANDLE Start(std::wstring commandLine, HANDLE input, HANDLE output) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    throw std::runtime_error("cannot start the other process: error " +
                             std::to_string(GetLastError()));
  }
  CloseHandle(started.hThread);
  return started.hProcess;
}

// A pipe whose end for the other process is inherited and whose end for this one is not.
void MakePipe(HANDLE& read, HANDLE& write, bool otherReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&read, &write, &inherit, 0)) {
    throw std::runtime_error("cannot create a pipe");
  }
  SetHandleInformation(otherReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

HANDLE Open(const std::vector<std::wstring>& arguments) {
  return CreateFileW(arguments[4].c_str(), std::stoul(arguments[2]), std::stoul(arguments[3]),
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

OpenInOtherProcess::OpenInOtherProcess(const std::filesystem::path& file, OpenMode mode) {
  HANDLE inputRead = nullptr;
  HANDLE inputWrite = nullptr;
  HANDLE outputRead = nullptr;
  HANDLE outputWrite = nullptr;
  MakePipe(inputRead, inputWrite, true);
  MakePipe(outputRead, outputWrite, false);
  process_ = Start(CommandLine(kHoldOpen, file, mode), inputRead, outputWrite);
  release_ = inputWrite;
  CloseHandle(inputRead);
  CloseHandle(outputWrite);

  char result = '0';
  DWORD got = 0;
  const bool opened = ReadFile(outputRead, &result, 1, &got, nullptr) && got == 1 && result == '1';
  CloseHandle(outputRead);
  if (!opened) {
    Release();
    throw std::runtime_error("the other process could not open " + file.string());
  }
}

OpenInOtherProcess::~OpenInOtherProcess() {
  Release();
}

void OpenInOtherProcess::Release() {
  if (release_ != nullptr) {
    CloseHandle(release_);  // the other process sees the end of its input and exits
    release_ = nullptr;
  }
  if (process_ != nullptr) {
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
    process_ = nullptr;
  }
}

bool OtherProcessCanOpen(const std::filesystem::path& file, OpenMode mode) {
  const HANDLE process = Start(CommandLine(kTryOpen, file, mode), nullptr, nullptr);
  WaitForSingleObject(process, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code == 0;
}

std::optional<int> RunAsOtherProcess() {
  const auto arguments = Arguments();
  if (arguments.size() != 5 || (arguments[1] != kHoldOpen && arguments[1] != kTryOpen)) {
    return std::nullopt;
  }
  const HANDLE file = Open(arguments);
  const bool opened = file != INVALID_HANDLE_VALUE;
  if (arguments[1] == kTryOpen) {
    return opened ? 0 : 1;
  }
  const char result = opened ? '1' : '0';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &result, 1, &written, nullptr);
  // Hold the file until the test closes the other end of standard input.
  char ignored;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &ignored, 1, &got, nullptr) && got != 0) {
  }
  return 0;  // exiting closes the file
}

}  // namespace bidquill::testing
