#include "support/temp_folder.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace bidquill::testing {

TempFolder::TempFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() /
                           ("bidquill-test-" + std::to_string(random() % 1000000000ull));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code error;
  // Give back write access that a test may have taken away, so the folder can be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path TempFolder::WriteFile(const std::string& name,
                                            const std::string& bytes) const {
  const auto file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + file.string());
  }
  return file;
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

CurrentDirectory::CurrentDirectory(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code error;
  std::filesystem::current_path(previous_, error);
}

#ifndef _WIN32
namespace {

// The child's side: lock the file, report success or failure through the pipe, then wait.
[[noreturn]] void HoldLock(const std::filesystem::path& file, int operation, int report,
                           int release) {
  const int descriptor = ::open(file.c_str(), O_RDONLY);
  const char result = (descriptor >= 0 && ::flock(descriptor, operation) == 0) ? '1' : '0';
  if (::write(report, &result, 1) != 1 || result != '1') {
    ::_exit(1);
  }
  char ignored;
  while (::read(release, &ignored, 1) < 0 && errno == EINTR) {
  }
  ::_exit(0);
}

}  // namespace

LockInOtherProcess::LockInOtherProcess(const std::filesystem::path& file, Kind kind) {
  int report[2];
  int release[2];
  if (::pipe(report) != 0 || ::pipe(release) != 0) {
    throw std::runtime_error("pipe failed");
  }
  child_ = ::fork();
  if (child_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child_ == 0) {
    ::close(report[0]);
    ::close(release[1]);
    HoldLock(file, kind == Kind::kExclusive ? LOCK_EX : LOCK_SH, report[1], release[0]);
  }
  ::close(report[1]);
  ::close(release[0]);
  release_ = release[1];
  char result = '0';
  const bool locked = ::read(report[0], &result, 1) == 1 && result == '1';
  ::close(report[0]);
  if (!locked) {
    Release();
    throw std::runtime_error("the other process could not lock " + file.string());
  }
}

LockInOtherProcess::~LockInOtherProcess() {
  Release();
}

void LockInOtherProcess::Release() {
  if (release_ >= 0) {
    ::close(release_);  // the child sees the end of the pipe and exits, which drops the lock
    release_ = -1;
  }
  if (child_ > 0) {
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
  }
}

bool OtherProcessCanLockExclusively(const std::filesystem::path& file) {
  const pid_t child = ::fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    ::_exit(descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

}  // namespace bidquill::testing
