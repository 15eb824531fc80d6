#pragma once

// Timing programs as whole processes, and the scratch files they work on.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bidquill::bench {

// A fresh folder under the system's temporary folder, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

bool WriteFile(const std::filesystem::path& file, std::string_view bytes);
std::optional<std::string> ReadFile(const std::filesystem::path& file);

// What a program's run took: the wall time, and the processor time (user and system) the process
// used.
struct ProcessRun {
  double wall = 0;
  double processor = 0;
};

// Runs a program to its end with stdout sent to `output` when that is given, and returns the times
// it took, or nothing when it could not be started or failed.
std::optional<ProcessRun> RunProcess(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& extraEnvironment,
                                     const std::filesystem::path& output = {});

// The wall time of RunProcess.
std::optional<double> TimeProcess(const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& extraEnvironment,
                                  const std::filesystem::path& output = {});

// The times of repeated runs of one side of a comparison.
struct Times {
  std::vector<double> seconds;

  double Best() const;
  double Median() const;
};

// The program expand_file built beside the running benchmark.
std::string ExpandFileBesideThisProgram();

}  // namespace bidquill::bench
