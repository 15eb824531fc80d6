/*
 * Runs the program again as a child and gathers its report through a pipe. The child finds the
 * descriptor in its last argument and answers through WriteReport. Outside Linux these functions
 * report failure at once, so callers need no platform checks.
 */
#include "bench/child_process.h"

#include <cstdio>

#if defined(__linux__)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace bidquill::bench {

#if defined(__linux__)
std::optional<std::string> RunSelfInChild(const std::vector<std::string>& arguments) {
  int fds[2];
  if (pipe(fds) != 0) {
    return std::nullopt;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::vector<std::string> all = {"expand_bench"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back(std::to_string(fds[1]));
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must stay unchanged until execv.
    for (std::string& argument : all) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    // Reached only if execv fails; the nonzero status makes the parent return nothing.
    _exit(127);
  }
  // Without this the loop below would never end, since read returns 0 only once every write end is
  // closed.
  close(fds[1]);
  std::string report;
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  // Reading ends before waitpid, as a child blocked on a full pipe could not exit.
  close(fds[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
      WEXITSTATUS(status) == 0) {
    return report;
  }
  return std::nullopt;
}

bool WriteReport(int descriptor, const std::string& report) {
  return write(descriptor, report.data(), report.size()) == static_cast<ssize_t>(report.size());
}

// VmHWM, the high-water mark of this process's memory, starts afresh when a program is started
// (getrusage's ru_maxrss would carry over the parent's from before the exec).
double PeakResidentMiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) {
    return -1;
  }
  double kib = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1) {
      break;
    }
  }
  std::fclose(status);
  // The kernel's figure is in units of 1024 bytes, so 65536 gives 64.
  return kib < 0 ? -1 : kib / 1024.0;
}
#else
std::optional<std::string> RunSelfInChild(const std::vector<std::string>&) {
  return std::nullopt;
}

bool WriteReport(int, const std::string&) {
  return false;
}

double PeakResidentMiB() {
  return -1;
}
#endif

}  // namespace bidquill::bench
