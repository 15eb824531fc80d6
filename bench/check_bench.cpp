#include "bench/check_bench.h"
#include "bench/program_options.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "check/page_check.h"
#include "engine/template.h"

namespace bidquill::bench {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr double kGrowthLimit = 4.6;  // 4x the page, a little more than 4x the time

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Known(const std::string& name) {
  return name == kUtf8 || name == kWindows1252;
}

// The pieces repeated up to the page's size, after a start written once.
struct Family {
  const char* name;
  std::string_view start;
  std::string_view piece;
};

constexpr Family kFamilies[] = {
    {"one long tag of many attributes", "<img ", "a=b c='d' e=\"f\" "},
    {"one attribute name without end", "<p ", "onxxxxxxxxxxxxxx"},
    {"a comment left open", "<p>x</p><!-- ", "<script>%Name%</p>"},
    {"a quote left open", "<p title=\"", "<script> -- %name% "},
    {"tags full of event attributes", "", "<p onclick=x style=\"background:url(http://x/a)\">"},
    {"\"%\" everywhere", "", "%"},
    {"near tokens everywhere", "", "%Name%%pictures% %auctoin%"},
    {"letters between \"%\"", "", "%abcdefgh%"},
    {"raw text full of \"</\"", "<script>", "</scrip</</"},
    {"lines, and a finding at the end", "", "ab\r\n"},
};
constexpr std::size_t kFamilyCount = std::size(kFamilies);

std::string FamilyPage(const Family& family, std::size_t size) {
  std::string page(family.start);
  page.reserve(size + 16);
  while (page.size() + family.piece.size() <= size) {
    page += family.piece;
  }
  if (std::string_view(family.name).starts_with("lines")) {
    page += "<script>";
  }
  return page;
}

double TimeCheck(const std::string& page, const TListing& listing, const PageTrace& trace) {
  const Clock::time_point start = Clock::now();
  const std::vector<Finding> findings = CheckPage(page, listing, trace, Known);
  benchmark::DoNotOptimize(findings.data());
  return SecondsSince(start);
}

struct Best {
  double first = std::numeric_limits<double>::infinity();
  double second = std::numeric_limits<double>::infinity();
  std::size_t findings = 0;
};

Best typicalBest;
Best familyBest[kFamilyCount];

}  // namespace

void RegisterCheckBenchmarks(const std::string& (*typicalTemplate)(), const TListing& listing) {
  benchmark::RegisterBenchmark(
      "expand_vs_check/typical_64MiB",
      [typicalTemplate, listing](benchmark::State& state) {
        const std::string& text = typicalTemplate();
        PageTrace trace;
        ExpandOptions options = bench::AsTheProgramExpands();
        TraceInto(options, trace);
        const std::string page = ExpandTemplate(text, listing, options);
        typicalBest.findings = CheckPage(page, listing, trace, Known).size();
        for (auto _ : state) {
          const Clock::time_point start = Clock::now();
          {
            std::string expanded = ExpandTemplate(text, listing, bench::AsTheProgramExpands());
            benchmark::DoNotOptimize(expanded.data());
          }
          const double expansion = SecondsSince(start);
          const double check = TimeCheck(page, listing, trace);
          typicalBest.first = std::min(typicalBest.first, expansion);
          typicalBest.second = std::min(typicalBest.second, check);
          state.SetIterationTime(expansion + check);
        }
      })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->MinTime(1.0)
      ->Repetitions(2);
  for (std::size_t i = 0; i < kFamilyCount; ++i) {
    benchmark::RegisterBenchmark((std::string("check_4MiB_vs_16MiB/") + kFamilies[i].name).c_str(),
                                 [i](benchmark::State& state) {
                                   const std::string small = FamilyPage(kFamilies[i], 4 * kMiB);
                                   const std::string large = FamilyPage(kFamilies[i], 16 * kMiB);
                                   familyBest[i].findings = CheckPage(large, {}, {}, Known).size();
                                   for (auto _ : state) {
                                     const double timeSmall = TimeCheck(small, {}, {});
                                     const double timeLarge = TimeCheck(large, {}, {});
                                     familyBest[i].first = std::min(familyBest[i].first, timeSmall);
                                     familyBest[i].second =
                                         std::min(familyBest[i].second, timeLarge);
                                     state.SetIterationTime(timeSmall + timeLarge);
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(0.5);
  }
}

void PrintCheckSummary() {
  std::printf("\nPage check figures (best times of this run):\n");
  if (typicalBest.second < std::numeric_limits<double>::infinity()) {
    const double ratio = typicalBest.second / typicalBest.first;
    std::printf(
        "  typical 64 MiB page (%zu findings): expansion %.1f ms, check %.1f ms -> %.2fx the "
        "expansion (target <= 1x): %s\n",
        typicalBest.findings, typicalBest.first * 1e3, typicalBest.second * 1e3, ratio,
        ratio <= 1 ? "met" : "NOT MET");
  }
  std::printf("  pathological pages, 4 MiB against 16 MiB (target <= %.1fx the time):\n",
              kGrowthLimit);
  for (std::size_t i = 0; i < kFamilyCount; ++i) {
    const Best& best = familyBest[i];
    if (best.second == std::numeric_limits<double>::infinity()) {
      continue;
    }
    const double ratio = best.second / best.first;
    std::printf("    %-34s %8.1f ms %8.1f ms -> %.2fx (%zu findings): %s\n", kFamilies[i].name,
                best.first * 1e3, best.second * 1e3, ratio, best.findings,
                ratio <= kGrowthLimit ? "met" : "NOT MET");
  }
}

}  // namespace bidquill::bench
