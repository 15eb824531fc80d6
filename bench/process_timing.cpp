/*
 * Starts programs with posix_spawnp, waits for them and measures each run, and supplies the
 * scratch folder and whole-file reads and writes such runs need. TimeProcess keeps only the wall
 * time of RunProcess; callers gather such times in Times, which reduces them to one figure.
 * Failures come back as an empty optional, false or an empty folder path, so callers check before
 * using a result.
 */
#include "bench/process_timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

extern char** environ;

namespace bidquill::bench {

ScratchFolder::ScratchFolder() {
  // mkdtemp overwrites the six X's in place, so it needs a writable string. On failure path_ stays
  // empty, which ok() reports and the destructor skips.
  std::string pattern = (std::filesystem::temp_directory_path() / "bidquill-bench.XXXXXX");
  if (::mkdtemp(pattern.data()) != nullptr) {
    path_ = pattern;
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  if (!path_.empty()) {
    std::filesystem::remove_all(path_, error);
  }
}

bool WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first brings out errors on bytes still buffered, such as a full disk, so they count
  // in the result.
  return static_cast<bool>(out.flush());
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<ProcessRun> RunProcess(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& extraEnvironment,
                                     const std::filesystem::path& output) {
  // The extra variables go first because glibc's getenv returns the first match, so they win over
  // inherited ones of the same name.
  std::vector<std::string> environment = extraEnvironment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    environment.emplace_back(*variable);
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  // These pointers borrow from the strings in environment, so it must be complete by now: growing
  // it later could move them.
  std::vector<char*> envp;
  for (const std::string& variable : environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  // The clock starts before the spawn, so the wall time includes starting the program.
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    return std::nullopt;
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, and a wait interrupted by a signal is repeated.
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  ProcessRun run;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  run.processor = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", argv[0], WEXITSTATUS(status));
    return std::nullopt;
  }
  return run;
}

std::optional<double> TimeProcess(const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& extraEnvironment,
                                  const std::filesystem::path& output) {
  const std::optional<ProcessRun> run = RunProcess(arguments, extraEnvironment, output);
  return run ? std::optional<double>(run->wall) : std::nullopt;
}

double Times::Best() const {
  return *std::min_element(seconds.begin(), seconds.end());
}

double Times::Median() const {
  std::vector<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  // With an even count this is the upper of the two middle values: of 4 times, index 2, the third
  // smallest. There must be at least one time.
  return sorted[sorted.size() / 2];
}

std::string ExpandFileBesideThisProgram() {
  return (std::filesystem::canonical("/proc/self/exe").parent_path() / "expand_file").string();
}

}  // namespace bidquill::bench
