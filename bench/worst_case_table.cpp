// The worst-case table: each adversarial family of listings against an ordinary expansion that
// writes as much text (the sizes of the texts its passes leave, added up), or, for the families
// of passes done as one sweep, against the same template without the islands that cause them.
// Both run in fresh processes, twice, alternately; the table shows the better time of each and
// the higher peak. Memory is judged by the resident growth during the expansion over the largest
// text any step held (the template and listing are in memory before). Last comes how long the
// family takes to end when a stop is requested 20 ms into it.

#include "bench/worst_case_table.h"
#include "bench/program_options.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_process.h"
#include "engine/template.h"
#include "reference/expansion_families.h"

namespace bidquill::bench {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr double kTimeTarget = 10;      // times an ordinary expansion of as much text
constexpr double kSweepTimeTarget = 3;  // times the template without the sweep islands
constexpr double kMemoryTarget = 8;     // times the largest text
constexpr int kStopAfterMs = 20;        // when the stop request comes
constexpr double kStopTarget = 0.1;     // seconds from the request to the end

struct Row {
  const char* name;
  testing::ExpansionCase (*family)();
  // The counterpart; null for an ordinary expansion writing as much text as the family.
  testing::ExpansionCase (*counterpart)();
  double timeTarget;
};

const Row kRows[] = {
    {"eat-back chain, 1 MiB template", [] { return testing::EatBackChain(); }, nullptr,
     kTimeTarget},
    {"eat-back chain from earlier passes", [] { return testing::EatBackChainFromEarlierPasses(); },
     nullptr, kTimeTarget},
    {"doubling, 16 MiB limit", [] { return testing::Doubling(); }, nullptr, kTimeTarget},
    {"64 MiB of %ema eaten back", [] { return testing::LongEatBack(); }, nullptr, kTimeTarget},
    {"growth then empty, 64 MiB limit",
     [] { return testing::GrowthThenEmpty(850, false, 64 * kMiB); }, nullptr, kTimeTarget},
    {"  the same, tokens apart", [] { return testing::GrowthThenEmpty(850, true, 64 * kMiB); },
     nullptr, kTimeTarget},
    {"ten 10 MiB names, then a far %", [] { return testing::LargeValuesEarly(10 * kMiB); }, nullptr,
     kTimeTarget},
    {"%picture% in links 8 Mi deep", [] { return testing::NestedPictureLinks(); }, nullptr,
     kTimeTarget},
    {"eight one-sweep passes after 1 MB", [] { return testing::SelfTokenIslands(); },
     [] { return testing::SelfTokenIslands(1000000, false); }, kSweepTimeTarget},
    {"the same after 1 MiB of %picture%", [] { return testing::PicturesAndSelfTokenIslands(); },
     [] { return testing::PicturesAndSelfTokenIslands(1 << 20, 111000, false); }, kSweepTimeTarget},
};

struct Figures {
  double seconds = -1;
  double peakMiB = -1;
  double baseMiB = -1;
  bool tooLarge = false;
  std::size_t largestText = 0;
  std::size_t textWritten = 0;
  std::size_t pageSize = 0;
};

std::optional<Figures> RunChild(std::size_t row, bool family, std::size_t ordinarySize) {
  const std::optional<std::string> report =
      RunSelfInChild({kWorstCaseChildFlag, std::to_string(row), family ? "family" : "ordinary",
                      std::to_string(ordinarySize)});
  Figures figures;
  int tooLarge = 0;
  if (!report || std::sscanf(report->c_str(), "%lf %lf %lf %d %zu %zu %zu", &figures.seconds,
                             &figures.peakMiB, &figures.baseMiB, &tooLarge, &figures.largestText,
                             &figures.textWritten, &figures.pageSize) != 7) {
    return std::nullopt;
  }
  figures.tooLarge = tooLarge != 0;
  return figures;
}

// How long the expansion of `c` takes to end after a stop request made while it runs, in seconds;
// negative when it ended before the request.
double StopDelay(const testing::ExpansionCase& c) {
  std::stop_source source;
  ExpandOptions options;
  options.maxPageSize = c.maxPageSize;
  options.stop = source.get_token();
  std::atomic<bool> cancelled = false;
  std::chrono::steady_clock::time_point requested;
  {
    std::jthread expansion([&] {
      try {
        ExpandTemplate(c.text, c.listing, options);
      } catch (const BuildCancelled&) {
        cancelled = true;
      } catch (const PageTooLargeError&) {
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopAfterMs));
    requested = std::chrono::steady_clock::now();
    source.request_stop();
  }
  return cancelled
             ? std::chrono::duration<double>(std::chrono::steady_clock::now() - requested).count()
             : -1;
}

std::string Size(std::size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / kMiB);
  return text;
}

}  // namespace

int RunWorstCaseChild(int argc, char** argv) {
  if (argc != 6) {
    return 2;
  }
  const std::size_t row = std::strtoul(argv[2], nullptr, 10);
  const bool family = std::strcmp(argv[3], "family") == 0;
  const std::size_t ordinarySize = std::strtoul(argv[4], nullptr, 10);
  if (row >= std::size(kRows)) {
    return 2;
  }
  const testing::ExpansionCase c = family                   ? kRows[row].family()
                                   : kRows[row].counterpart ? kRows[row].counterpart()
                                                            : testing::Ordinary(ordinarySize);
  ExpandStatistics statistics;
  ExpandOptions options = bench::AsTheProgramExpands();
  options.maxPageSize = c.maxPageSize;
  options.statistics = &statistics;
  const double baseMiB = PeakResidentMiB();
  bool tooLarge = false;
  std::size_t pageSize = 0;
  const auto start = std::chrono::steady_clock::now();
  try {
    pageSize = ExpandTemplate(c.text, c.listing, options).size();
  } catch (const PageTooLargeError&) {
    tooLarge = true;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char report[256];
  std::snprintf(report, sizeof report, "%.6f %.1f %.1f %d %zu %zu %zu\n", seconds,
                PeakResidentMiB(), baseMiB, tooLarge ? 1 : 0, statistics.largestText,
                statistics.textWritten, pageSize);
  return WriteReport(std::atoi(argv[5]), report) ? 0 : 1;
}

void PrintWorstCaseTable() {
  std::printf(
      "\nWorst cases (fresh process per run, better time of two, higher peak; one run):\n"
      "  %-36s %-16s %8s %8s %7s %6s %7s %11s %6s %8s\n",
      "family", "result", "time", "counter", "ratio", "target", "peak", "growth/text", "target",
      "stop");
  for (std::size_t row = 0; row < std::size(kRows); ++row) {
    std::optional<Figures> family[2];
    std::optional<Figures> counterpart[2];
    std::size_t ordinarySize = 0;
    for (int run = 0; run < 2; ++run) {
      family[run] = RunChild(row, true, 0);
      if (family[run] && ordinarySize == 0) {
        ordinarySize = std::max(family[run]->textWritten, family[run]->largestText);
      }
      counterpart[run] = RunChild(row, false, ordinarySize);
    }
    if (!family[0] || !family[1] || !counterpart[0] || !counterpart[1]) {
      std::printf("  %-36s could not be measured\n", kRows[row].name);
      continue;
    }
    const Figures& f = *family[0];
    const double time = std::min(family[0]->seconds, family[1]->seconds);
    const double counterTime = std::min(counterpart[0]->seconds, counterpart[1]->seconds);
    const double peak = std::max(family[0]->peakMiB, family[1]->peakMiB);
    const double growth = peak - f.baseMiB;
    const double perText =
        growth * kMiB / static_cast<double>(std::max<std::size_t>(f.largestText, 1));
    const double ratio = time / counterTime;
    const std::string result = f.tooLarge ? "too large" : "page " + Size(f.pageSize);
    const double stop = StopDelay(kRows[row].family());
    char stopText[16] = "done first";
    if (stop >= 0) {
      std::snprintf(stopText, sizeof stopText, "%.1f ms", stop * 1e3);
    }
    const bool met =
        ratio <= kRows[row].timeTarget && perText <= kMemoryTarget && stop <= kStopTarget;
    std::printf("  %-36s %-16s %7.3fs %7.3fs %6.2fx %5.0fx %4.0fMiB %10.2fx %5.0fx %8s %s\n",
                kRows[row].name, result.c_str(), time, counterTime, ratio, kRows[row].timeTarget,
                peak, perText, kMemoryTarget, stopText, met ? "met" : "NOT MET");
  }
}

}  // namespace bidquill::bench
