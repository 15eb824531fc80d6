#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bidquill::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes out of scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Writes bytes to a file in the folder and returns its path.
  std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

// The whole content of a file as bytes.
std::string ReadBytes(const std::filesystem::path& file);

// The names of the entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// Makes a folder the current directory for the object's lifetime.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& folder);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

#ifndef _WIN32
// Another process that holds a lock on a file (flock, exclusive or shared) from construction
// until the object goes out of scope.
class LockInOtherProcess {
 public:
  enum class Kind { kExclusive, kShared };
  LockInOtherProcess(const std::filesystem::path& file, Kind kind);
  ~LockInOtherProcess();
  LockInOtherProcess(const LockInOtherProcess&) = delete;
  LockInOtherProcess& operator=(const LockInOtherProcess&) = delete;

 private:
  void Release();

  int child_ = -1;
  int release_ = -1;  // write end of the pipe the child waits on
};

// Whether another process could take an exclusive lock on the file right now, without waiting.
bool OtherProcessCanLockExclusively(const std::filesystem::path& file);
#endif

}  // namespace bidquill::testing
