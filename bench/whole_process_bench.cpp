// whole_process_bench [EXPAND_FILE]: times building a page from the 64 MiB typical template as
// whole processes, expand_file (the program's own reading, expansion and writing) against sed
// with the same substitutions, and prints how many times faster expand_file is.
//
// Both read the same template file and write a page file beside it. Before any timing, both are
// run once and their pages compared byte for byte: sed sees the CR LF template as it is and keeps
// every CR, so equal pages mean both did the same work. The rounds then alternate which of the
// two goes first, so that both see the same load; the summary uses the median and the best time of
// each. sed runs in the C locale, its fastest: no multibyte decoding of the text.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/demo_listing.h"
#include "bench/typical_template.h"
#include "engine/template.h"
#include "engine/token_table.h"

extern char** environ;

namespace bidquill::bench {
namespace {

constexpr int kRounds = 11;
constexpr double kTarget = 3.0;

// A fresh folder under the system's temporary folder, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bidquill-bench.XXXXXX");
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!path_.empty()) {
      std::filesystem::remove_all(path_, error);
    }
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

bool WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text as the replacement of a sed `s|...|...|` command: backslash, "&" and the delimiter
// escaped, and a line break written as a backslash before it. Every other byte, CR included,
// stands for itself.
std::string SedReplacement(std::string_view value) {
  std::string escaped;
  for (const char byte : value) {
    if (byte == '\\' || byte == '&' || byte == '|' || byte == '\n') {
      escaped += '\\';
    }
    escaped += byte;
  }
  return escaped;
}

// The sed script that makes the demo listing's page: one substitution per pass, in the passes'
// order, with each value as the expansion inserts it. The picture pass gives the k-th occurrence
// the k-th link and removes the rest: one substitution of the first occurrence per link (the
// range "0,/token/" ends on the first line that still holds the token), then one that removes
// all that are left. None of the demo values holds a token, so going through the text a line at a
// time does what the passes do over the whole text.
std::string SedScript(const TListing& listing) {
  std::string script;
  for (std::size_t pass = 0; pass < tokens::kPasses; ++pass) {
    const std::string token(tokens::kTokens[pass]);
    if (pass == tokens::kPicturePass) {
      for (const std::string& link : listing.PictureLinks) {
        script += "0,/" + token + "/s|" + token + "|" + SedReplacement(link) + "|\n";
      }
      script += "s|" + token + "||g\n";
    } else {
      const std::string value = ExpandTemplate(token, listing);
      script += "s|" + token + "|" + SedReplacement(value) + "|g\n";
    }
  }
  return script;
}

// Runs a program to its end with stdout sent to `output` when that is given, and returns the wall
// time it took, or nothing when it could not be started or failed.
std::optional<double> TimeProcess(const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& extraEnvironment,
                                  const std::filesystem::path& output = {}) {
  std::vector<std::string> environment = extraEnvironment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    environment.emplace_back(*variable);
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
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
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    return std::nullopt;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    return std::nullopt;
  }
  return seconds;
}

struct Times {
  std::vector<double> seconds;

  double Best() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

int Run(const std::string& expandFile) {
  const ScratchFolder folder;
  if (!folder.ok()) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return 1;
  }
  const auto templateFile = folder / "template.html";
  const auto scriptFile = folder / "listing.sed";
  const auto ownPage = folder / "expand_file.html";
  const auto sedPage = folder / "sed.html";
  if (!WriteFile(templateFile, TypicalTemplate(kTypicalSize)) ||
      !WriteFile(scriptFile, SedScript(DemoListing()))) {
    std::fprintf(stderr, "cannot write the template and the sed script\n");
    return 1;
  }

  const auto runOwn = [&] {
    std::filesystem::remove(ownPage);
    return TimeProcess({expandFile, templateFile.string(), ownPage.string()}, {});
  };
  const auto runSed = [&] {
    std::filesystem::remove(sedPage);
    return TimeProcess({"sed", "-f", scriptFile.string(), templateFile.string()}, {"LC_ALL=C"},
                       sedPage);
  };

  // The same page from both, or the times would compare different work.
  if (!runOwn() || !runSed()) {
    return 1;
  }
  const auto ownBytes = ReadFile(ownPage);
  const auto sedBytes = ReadFile(sedPage);
  if (!ownBytes || !sedBytes || *ownBytes != *sedBytes) {
    std::fprintf(stderr, "expand_file and sed made different pages (%zu and %zu bytes)\n",
                 ownBytes ? ownBytes->size() : 0, sedBytes ? sedBytes->size() : 0);
    return 1;
  }

  Times own;
  Times sed;
  for (int round = 0; round < kRounds; ++round) {
    const bool ownFirst = round % 2 == 0;
    for (int side = 0; side < 2; ++side) {
      const bool runningOwn = (side == 0) == ownFirst;
      const auto seconds = runningOwn ? runOwn() : runSed();
      if (!seconds) {
        return 1;
      }
      (runningOwn ? own : sed).seconds.push_back(*seconds);
    }
  }

  const double ratio = sed.Median() / own.Median();
  std::printf(
      "\nWhole process, typical 64 MiB template (%zu-byte page, %d rounds):\n"
      "  expand_file: median %.3f s, best %.3f s\n"
      "  sed with the same substitutions: median %.3f s, best %.3f s\n"
      "  -> expand_file %.2fx faster than sed by the medians (%.2fx by the best times) "
      "(target >= %.0fx): %s\n",
      ownBytes->size(), kRounds, own.Median(), own.Best(), sed.Median(), sed.Best(), ratio,
      sed.Best() / own.Best(), kTarget, ratio >= kTarget ? "met" : "NOT MET");
  return 0;
}

}  // namespace
}  // namespace bidquill::bench

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: whole_process_bench [EXPAND_FILE]\n");
    return 2;
  }
  // By default the expand_file built beside this program.
  const std::string expandFile =
      argc == 2
          ? argv[1]
          : (std::filesystem::canonical("/proc/self/exe").parent_path() / "expand_file").string();
  return bidquill::bench::Run(expandFile);
}
