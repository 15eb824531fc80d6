// Timing and memory figures of the template expansion:
//   1. against the literal procedure (search again from the start after every replacement) on a
//      1 MiB template with 20,000 tokens;
//   2. growth of the time with the size of a token-dense template (one token per 50 bytes),
//      1 MiB against 4 MiB;
//   3. a 64 MiB typical HTML template against copying it into a fresh string;
//   4. peak resident memory of expanding that 64 MiB template, measured in a fresh child process;
//   5. the engine of commit 92c49c8 (the last before the pass-by-pass engine, built from the
//      history) against today's on ordinary dense templates of 1, 4 and 16 MiB;
//   6. the worst-case table: adversarial listings against ordinary ones (worst_case_table.cpp).
// All times come from one run. The two sides of figures 2, 3 and 5 are timed alternately, and the
// summary at the end uses the best time of each side.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/child_process.h"
#include "bench/demo_listing.h"
#include "bench/earlier_engine.h"
#include "bench/heap_settings.h"
#include "bench/program_options.h"
#include "bench/typical_template.h"
#include "bench/worst_case_table.h"
#include "engine/template.h"
#include "reference/literal_expand.h"

namespace bidquill {
namespace {

using bench::AppendFiller;
using bench::kMiB;
using bench::kTypicalSize;
using bench::TypicalTemplate;

constexpr const char* kMemoryChildFlag = "--peak-memory-child";

constexpr std::string_view kTokens[] = {"%name%",      "%description%", "%shipping%",
                                        "%condition%", "%email%",       "%picture%",
                                        "%auction%",   "%body%",        "%image%"};

// `size` bytes holding `tokens` tokens, evenly spread, going through all nine in turn.
std::string TokenTemplate(std::size_t size, std::size_t tokens) {
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < tokens; ++i) {
    const std::string_view token = kTokens[i % std::size(kTokens)];
    AppendFiller(text, (i + 1) * size / tokens - token.size() - text.size());
    text += token;
  }
  AppendFiller(text, size - text.size());
  return text;
}

const TListing& Listing() {
  static const TListing listing = bench::DemoListing();
  return listing;
}

// The demo listing with 100,000 picture links, enough for every %picture% of a dense template.
const TListing& ManyLinksListing() {
  static const TListing listing = [] {
    TListing l = bench::DemoListing();
    l.PictureLinks.clear();
    for (int i = 0; i < 100000; ++i) {
      l.PictureLinks.push_back("http://pictures.example.com/lamp/" + std::to_string(i) + ".jpg");
    }
    return l;
  }();
  return listing;
}

const std::string& Template1MiB20000() {
  static const std::string text = TokenTemplate(kMiB, 20000);
  return text;
}

const std::string& DenseTemplate(std::size_t size) {
  static std::map<std::size_t, std::string> texts;
  auto [it, added] = texts.try_emplace(size);
  if (added) {
    it->second = TokenTemplate(size, size / 50);
  }
  return it->second;
}

const std::string& Typical() {
  static const std::string text = TypicalTemplate(kTypicalSize);
  return text;
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Expands `text` once and returns the time it took, page creation and release included.
double TimeExpansion(const std::string& text) {
  const Clock::time_point start = Clock::now();
  {
    std::string page = ExpandTemplate(text, Listing(), bench::AsTheProgramExpands());
    benchmark::DoNotOptimize(page.data());
  }
  return SecondsSince(start);
}

void BM_Literal(benchmark::State& state) {
  const std::string& text = Template1MiB20000();
  for (auto _ : state) {
    auto page = testing::LiteralExpandSearchingFromStart(text, Listing(),
                                                         std::numeric_limits<std::size_t>::max());
    benchmark::DoNotOptimize(page->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Fast(benchmark::State& state) {
  const std::string& text = Template1MiB20000();
  for (auto _ : state) {
    std::string page = ExpandTemplate(text, Listing(), bench::AsTheProgramExpands());
    benchmark::DoNotOptimize(page.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The two sides of a ratio are timed alternately, so that both see the same load on the machine;
// the counters keep the best time of each side.
void ReportPair(benchmark::State& state, double first, double second) {
  state.counters["first_ms"] = first * 1e3;
  state.counters["second_ms"] = second * 1e3;
  state.counters["ratio"] = second / first;
}

void BM_DensePair(benchmark::State& state) {
  bench::KeepFreedMemoryInTheHeap();
  const std::string& small = DenseTemplate(kMiB);
  const std::string& large = DenseTemplate(4 * kMiB);
  double bestSmall = std::numeric_limits<double>::infinity();
  double bestLarge = bestSmall;
  for (auto _ : state) {
    const double timeSmall = TimeExpansion(small);
    const double timeLarge = TimeExpansion(large);
    bestSmall = std::min(bestSmall, timeSmall);
    bestLarge = std::min(bestLarge, timeLarge);
    state.SetIterationTime(timeSmall + timeLarge);
  }
  ReportPair(state, bestSmall, bestLarge);
}

// The engine of commit 92c49c8 against today's on a dense template of `mib` MiB, both with plain
// memory (the earlier engine knew no other), alternating which goes first.
void BM_EarlierPair(benchmark::State& state, std::size_t mib) {
  bench::KeepFreedMemoryInTheHeap();
  static const bench::EarlierEngine earlier(ManyLinksListing());
  const std::string& text = DenseTemplate(mib * kMiB);
  if (earlier.Expand(text) != ExpandTemplate(text, ManyLinksListing())) {
    state.SkipWithError("the two engines make different pages");
    return;
  }
  const auto timeEarlier = [&] {
    const Clock::time_point start = Clock::now();
    {
      std::string page = earlier.Expand(text);
      benchmark::DoNotOptimize(page.data());
    }
    return SecondsSince(start);
  };
  const auto timeToday = [&] {
    const Clock::time_point start = Clock::now();
    {
      std::string page = ExpandTemplate(text, ManyLinksListing());
      benchmark::DoNotOptimize(page.data());
    }
    return SecondsSince(start);
  };
  double bestEarlier = std::numeric_limits<double>::infinity();
  double bestToday = bestEarlier;
  bool earlierFirst = true;
  for (auto _ : state) {
    double first = earlierFirst ? timeEarlier() : timeToday();
    double second = earlierFirst ? timeToday() : timeEarlier();
    if (!earlierFirst) {
      std::swap(first, second);
    }
    earlierFirst = !earlierFirst;
    bestEarlier = std::min(bestEarlier, first);
    bestToday = std::min(bestToday, second);
    state.SetIterationTime(first + second);
  }
  ReportPair(state, bestEarlier, bestToday);
}

// The least any new page of the template's size costs: a fresh string with the template's bytes,
// allocated, filled and released the ordinary way.
double TimeFreshCopy(const std::string& text) {
  const Clock::time_point start = Clock::now();
  {
    std::string copy(text);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  return SecondsSince(start);
}

void BM_TypicalPair(benchmark::State& state) {
  const std::string& text = Typical();
  double bestCopy = std::numeric_limits<double>::infinity();
  double bestExpand = bestCopy;
  for (auto _ : state) {
    const double timeCopy = TimeFreshCopy(text);
    const double timeExpand = TimeExpansion(text);
    bestCopy = std::min(bestCopy, timeCopy);
    bestExpand = std::min(bestExpand, timeExpand);
    state.SetIterationTime(timeCopy + timeExpand);
  }
  ReportPair(state, bestCopy, bestExpand);
}

constexpr const char* kLiteralName = "literal/1MiB_20000_tokens";
constexpr const char* kFastName = "expand/1MiB_20000_tokens";
constexpr const char* kDenseName = "expand/dense_1MiB_vs_4MiB";
constexpr const char* kTypicalName = "fresh_copy_vs_expand/typical_64MiB";
constexpr std::size_t kEarlierSizes[] = {1, 4, 16};

std::string EarlierName(std::size_t mib) {
  return std::string(bench::EarlierEngine::kCommit) + "_vs_today/dense_" + std::to_string(mib) +
         "MiB";
}

// Prints as usual and keeps, per benchmark, the best time per iteration and the best value of
// each of the pair counters over all repetitions. "As usual" is the library's own reporter, which
// follows --benchmark_format and --benchmark_color (colour only on a terminal by default).
class SummaryReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void Finalize() override { display_->Finalize(); }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) {
        continue;
      }
      Figures& figures = best_[run.run_name.function_name];
      Lower(figures.seconds, run.real_accumulated_time / static_cast<double>(run.iterations));
      for (const auto& [name, counter] : run.counters) {
        if (name == "first_ms") {
          Lower(figures.firstMs, counter.value);
        } else if (name == "second_ms") {
          Lower(figures.secondMs, counter.value);
        }
      }
    }
    display_->ReportRuns(runs);
  }

  struct Figures {
    double seconds = -1;  // negative: did not run
    double firstMs = -1;
    double secondMs = -1;
  };

  Figures Best(const std::string& name) const {
    const auto it = best_.find(name);
    return it == best_.end() ? Figures{} : it->second;
  }

 private:
  static void Lower(double& best, double value) {
    if (best < 0 || value < best) {
      best = value;
    }
  }

  // Made once the flags are read, in main; the library keeps it.
  benchmark::BenchmarkReporter* const display_ = benchmark::CreateDefaultDisplayReporter();
  std::map<std::string, Figures> best_;
};

struct PeakMemory {
  double templateMiB = -1;  // resident after the template was built, before expanding
  double peakMiB = -1;      // highest resident size of the whole process
};

// The child: builds the 64 MiB template, expands it once and reports its resident sizes.
int RunMemoryChild(int reportFd) {
  const std::string text = TypicalTemplate(kTypicalSize);
  const TListing listing = bench::DemoListing();
  const double templateMiB = bench::PeakResidentMiB();
  const std::string page = ExpandTemplate(text, listing, bench::AsTheProgramExpands());
  benchmark::DoNotOptimize(page.data());
  char line[128];
  std::snprintf(line, sizeof line, "%.1f %.1f\n", templateMiB, bench::PeakResidentMiB());
  return bench::WriteReport(reportFd, line) ? 0 : 1;
}

PeakMemory MeasurePeakMemory() {
  PeakMemory result;
  if (const auto report = bench::RunSelfInChild({kMemoryChildFlag})) {
    std::sscanf(report->c_str(), "%lf %lf", &result.templateMiB, &result.peakMiB);
  }
  return result;
}

const char* Verdict(bool met) {
  return met ? "met" : "NOT MET";
}

void PrintSummary(const SummaryReporter& times, const PeakMemory& memory) {
  const double literal = times.Best(kLiteralName).seconds;
  const double fast = times.Best(kFastName).seconds;
  const SummaryReporter::Figures dense = times.Best(kDenseName);
  const SummaryReporter::Figures typical = times.Best(kTypicalName);
  std::printf("\nExpansion figures (best times of this run):\n");
  if (literal > 0 && fast > 0) {
    const double ratio = literal / fast;
    std::printf(
        "  1. 1 MiB, 20,000 tokens: literal %.3f s, fast %.3f ms -> %.0fx faster "
        "(target >= 200x): %s\n",
        literal, fast * 1e3, ratio, Verdict(ratio >= 200));
  }
  if (dense.firstMs > 0 && dense.secondMs > 0) {
    const double ratio = dense.secondMs / dense.firstMs;
    std::printf(
        "  2. one token per 50 bytes: 1 MiB %.3f ms, 4 MiB %.3f ms -> %.2fx the time "
        "(target <= 4.6x): %s\n",
        dense.firstMs, dense.secondMs, ratio, Verdict(ratio <= 4.6));
  }
  if (typical.firstMs > 0 && typical.secondMs > 0) {
    const double ratio = typical.secondMs / typical.firstMs;
    std::printf(
        "  3. typical 64 MiB page: fresh copy %.2f ms, expansion %.2f ms -> %.2fx the fresh copy "
        "(target <= 1.2x): %s\n",
        typical.firstMs, typical.secondMs, ratio, Verdict(ratio <= 1.2));
  }
  if (memory.peakMiB > 0) {
    const double ratio = memory.peakMiB / (static_cast<double>(kTypicalSize) / kMiB);
    std::printf(
        "  4. peak memory, 64 MiB page: %.1f MiB resident at peak in a fresh process (%.1f MiB "
        "with the template built, before expanding) -> %.2fx the template size (target <= 4x): "
        "%s\n",
        memory.peakMiB, memory.templateMiB, ratio, Verdict(ratio <= 4));
  } else {
    std::printf("  4. peak memory, 64 MiB page: not measured on this platform\n");
  }
  std::printf(
      "  5. ordinary dense templates, one token per 50 bytes, engine of commit %s against "
      "today's (target <= 1.1x):\n",
      bench::EarlierEngine::kCommit);
  for (const std::size_t mib : kEarlierSizes) {
    const SummaryReporter::Figures pair = times.Best(EarlierName(mib));
    if (pair.firstMs > 0 && pair.secondMs > 0) {
      const double ratio = pair.secondMs / pair.firstMs;
      std::printf("     %2zu MiB: %s %.3f ms, today %.3f ms -> %.2fx: %s\n", mib,
                  bench::EarlierEngine::kCommit, pair.firstMs, pair.secondMs, ratio,
                  Verdict(ratio <= 1.1));
    } else {
      std::printf("     %2zu MiB: not measured\n", mib);
    }
  }
}

}  // namespace
}  // namespace bidquill

int main(int argc, char** argv) {
  using namespace bidquill;
  if (argc == 3 && std::strcmp(argv[1], kMemoryChildFlag) == 0) {
    return RunMemoryChild(std::atoi(argv[2]));
  }
  if (argc > 1 && std::strcmp(argv[1], bench::kWorstCaseChildFlag) == 0) {
    return bench::RunWorstCaseChild(argc, argv);
  }
  const PeakMemory memory = MeasurePeakMemory();

  benchmark::RegisterBenchmark(kLiteralName, BM_Literal)
      ->Unit(benchmark::kSecond)
      ->Iterations(1)
      ->Repetitions(2);
  benchmark::RegisterBenchmark(kFastName, BM_Fast)->Unit(benchmark::kMillisecond)->Repetitions(3);
  benchmark::RegisterBenchmark(kDenseName, BM_DensePair)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->MinTime(1.0)
      ->Repetitions(2);
  benchmark::RegisterBenchmark(kTypicalName, BM_TypicalPair)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->MinTime(1.0)
      ->Repetitions(2);
  for (const std::size_t mib : kEarlierSizes) {
    benchmark::RegisterBenchmark(EarlierName(mib).c_str(), BM_EarlierPair, mib)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(1.0)
        ->Repetitions(2);
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintSummary(reporter, memory);
  bench::PrintWorstCaseTable();
  return 0;
}
