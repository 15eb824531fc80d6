// line_break_bench [EXPAND_FILE]: times expand_file (the program's own reading, line-break
// conversion, expansion and writing) as a whole process on the typical template written with each
// kind of line break people's editors save: CR LF, LF only, CR only, and all three mixed. The
// conversion must stay linear (16 MiB at most kGrowthTarget times 4 MiB) and an LF template must
// cost little more than the same template with CR LF (kLfTarget). Every template gives the same
// page, which is checked before any timing.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/process_timing.h"
#include "bench/typical_template.h"

namespace bidquill::bench {
namespace {

constexpr int kRounds = 5;
constexpr double kGrowthTarget = 4.6;
constexpr double kLfTarget = 1.3;

struct BreakKind {
  const char* name;
  // The breaks to write in turn for the CR LF breaks of the typical template.
  std::vector<std::string_view> breaks;
};

const BreakKind kKinds[] = {
    {"CR LF", {"\r\n"}},
    {"LF", {"\n"}},
    {"CR", {"\r"}},
    {"mixed", {"\r\n", "\n", "\r"}},
};

// The typical template with its breaks written as `kind` writes them.
std::string WithBreaks(const std::string& crLf, const BreakKind& kind) {
  std::string text;
  text.reserve(crLf.size());
  std::size_t next = 0;
  std::size_t line = 0;
  for (std::size_t at = crLf.find("\r\n"); at != std::string::npos; at = crLf.find("\r\n", next)) {
    text.append(crLf, next, at - next);
    text.append(kind.breaks[line++ % kind.breaks.size()]);
    next = at + 2;
  }
  text.append(crLf, next);
  return text;
}

const char* Verdict(bool met) {
  return met ? "met" : "NOT MET";
}

int Run(const std::string& expandFile) {
  const ScratchFolder folder;
  if (!folder.ok()) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return 1;
  }
  const std::size_t sizes[] = {4 * kMiB, 16 * kMiB};
  // best[kind][size]
  double best[std::size(kKinds)][std::size(sizes)] = {};
  for (std::size_t s = 0; s < std::size(sizes); ++s) {
    const std::string crLf = TypicalTemplate(sizes[s]);
    std::vector<std::filesystem::path> templates;
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
      templates.push_back(folder / ("template" + std::to_string(k) + ".html").c_str());
      if (!WriteFile(templates.back(), WithBreaks(crLf, kKinds[k]))) {
        std::fprintf(stderr, "cannot write the templates\n");
        return 1;
      }
    }
    const auto page = folder / "page.html";
    const auto run = [&](std::size_t k) {
      std::filesystem::remove(page);
      return TimeProcess({expandFile, templates[k].string(), page.string()}, {});
    };
    // Every kind of break gives the page of the CR LF template.
    std::string expected;
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
      const auto bytes = run(k) ? ReadFile(page) : std::nullopt;
      if (!bytes || (k > 0 && *bytes != expected)) {
        std::fprintf(stderr, "the %s template did not give the page of the CR LF one\n",
                     kKinds[k].name);
        return 1;
      }
      expected = *bytes;
    }
    std::vector<Times> times(std::size(kKinds));
    for (int round = 0; round < kRounds; ++round) {
      for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        // Each round starts with another kind, so that all see the same load.
        const std::size_t k = (i + static_cast<std::size_t>(round)) % std::size(kKinds);
        const auto seconds = run(k);
        if (!seconds) {
          return 1;
        }
        times[k].seconds.push_back(*seconds);
      }
    }
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
      best[k][s] = times[k].Best();
    }
  }

  std::printf("\nWhole process (expand_file), typical template by its line breaks, best of %d:\n",
              kRounds);
  for (std::size_t k = 0; k < std::size(kKinds); ++k) {
    const double growth = best[k][1] / best[k][0];
    std::printf(
        "  %-6s  4 MiB %.3f s, 16 MiB %.3f s -> 16 MiB takes %.2fx the 4 MiB time "
        "(target <= %.1fx): %s\n",
        kKinds[k].name, best[k][0], best[k][1], growth, kGrowthTarget,
        Verdict(growth <= kGrowthTarget));
  }
  const double lf = best[1][1] / best[0][1];
  std::printf(
      "  LF only costs %.2fx the same template with CR LF at 16 MiB (target <= %.1fx): %s\n", lf,
      kLfTarget, Verdict(lf <= kLfTarget));
  return 0;
}

}  // namespace
}  // namespace bidquill::bench

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: line_break_bench [EXPAND_FILE]\n");
    return 2;
  }
  return bidquill::bench::Run(argc == 2 ? argv[1] : bidquill::bench::ExpandFileBesideThisProgram());
}
