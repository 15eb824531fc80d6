// Timing figures of the page check:
//   1. the typical 64 MiB page: the check against the expansion of its template;
//   2. pathological pages (long tags, many attributes, comments and quotes left open, "%"
//      everywhere, raw text full of "</"): 4 MiB against 16 MiB;
//   3. every kind of markup the check reads, one piece a line as real pages hold it (comments,
//      bogus comments, CDATA, raw text, foreign content, references, CSS, meta elements, tokens):
//      8 MiB against 2 MiB, and against a plain page of 8 MiB (the typical page of figure 1, at
//      that size);
//   4. a small page of 20 KiB, as a batch build checks thousands of them: the time of one check,
//      where what a check costs whatever the page's size shows (no target).
// All times come from one run; the two sides of each figure are timed alternately, and the
// summary at the end uses the best time of each side.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "bench/demo_listing.h"
#include "bench/heap_settings.h"
#include "bench/program_options.h"
#include "bench/typical_template.h"
#include "check/page_check.h"
#include "engine/template.h"

namespace bidquill::bench {
namespace {

constexpr double kGrowthLimit = 4.6;      // 4x the page, a little more than 4x the time
constexpr double kScanGrowthLimit = 5;    // 8 MiB against 2 MiB
constexpr double kAgainstPlainLimit = 4;  // 8 MiB of one kind of markup against a plain page
constexpr double kAgainstExpansionLimit = 3;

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

constexpr Family kGrowthFamilies[] = {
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

// Each kind of markup the check reads, one piece a line.
constexpr Family kScanFamilies[] = {
    {"comments", "", "<p>x</p><!-- a comment -->\n"},
    {"comments closed by --!>", "", "<p>x</p><!-- a comment --!>\n"},
    {"comments <!--> and <!--->", "", "<p>x</p><!--><!--->\n"},
    {"bogus comments <? >", "", "<p>x</p><?php echo 1 ?>\n"},
    {"bogus comments <! >", "", "<p>x</p><!ELEMENT x ANY>\n"},
    {"end tags of every kind", "", "</p></ p></#x></>\n"},
    {"CDATA in HTML and in SVG", "", "<![CDATA[x]]><svg><![CDATA[<p>]]></svg>\n"},
    {"raw-text elements", "", "<script>a</b</script><style>p{}</style><xmp>x</xmp>\n"},
    {"escapable raw text", "", "<textarea>a</b</textarea><title>x</title>\n"},
    {"raw text left open", "<textarea>", "</textare</</\n"},
    {"foreign content", "",
     "<svg><style>x</style><title><p>y</p></title></svg><math><mi><b>z</b></mi></math>\n"},
    {"foreign content left open", "", "<svg><g><animate attributeName=x to=y><desc>x\n"},
    {"one tag left open", "<p ", "class=a title='b' \n"},
    {"quotes left open", "", "<a title=\"a>\n"},
    {"character references", "",
     "<a href=\"&#x6A;&#0000000106;&amp&notin;&NotNestedGreaterGreater;x\">&lt;&gt&#128512;</a>\n"},
    {"references left unfinished", "", "&#&#x&am&notit&NotNestedGreater&#0000000000\n"},
    {"CSS url() and @import", "",
     "<p style=\"background:url(https://x/a.png)\"><style>@import 'https://x/s.css';"
     "b{background:url(a.png)}</style>\n"},
    {"CSS url( left open", "<style>", "b{background:url(a.png;c:url('d) e:image-set(\n"},
    {"meta elements", "", "<meta charset=utf-8><meta http-equiv=refresh content=0>\n"},
    {"tokens", "", "<p>%Name% %pictures% 100% %abcdefgh%</p>\n"},
};

constexpr std::size_t kGrowthCount = std::size(kGrowthFamilies);
constexpr std::size_t kScanCount = std::size(kScanFamilies);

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

  bool Ran() const { return second < std::numeric_limits<double>::infinity(); }
};

Best typicalBest;
Best growthBest[kGrowthCount];
Best scanBest[kScanCount];
Best plainBest;  // only `second`: the 8 MiB plain page
Best smallBest;  // only `second`: one check of the small page

const std::string& Typical() {
  static const std::string text = TypicalTemplate(kTypicalSize);
  return text;
}

void TypicalAgainstExpansion(benchmark::State& state) {
  const std::string& text = Typical();
  const TListing listing = DemoListing();
  PageTrace trace;
  ExpandOptions options = AsTheProgramExpands();
  TraceInto(options, trace);
  const std::string page = ExpandTemplate(text, listing, options);
  typicalBest.findings = CheckPage(page, listing, trace, Known).size();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    {
      std::string expanded = ExpandTemplate(text, listing, AsTheProgramExpands());
      benchmark::DoNotOptimize(expanded.data());
    }
    const double expansion = SecondsSince(start);
    const double check = TimeCheck(page, listing, trace);
    typicalBest.first = std::min(typicalBest.first, expansion);
    typicalBest.second = std::min(typicalBest.second, check);
    state.SetIterationTime(expansion + check);
  }
}

// The typical page at 20 KiB, built and traced as the program builds it: a check a time, timed
// over a run of checks, since one takes microseconds.
void SmallPage(benchmark::State& state) {
  constexpr std::size_t kSmallSize = 20 * 1024;
  constexpr int kChecksTimed = 50;
  const TListing listing = DemoListing();
  PageTrace trace;
  ExpandOptions options;
  TraceInto(options, trace);
  const std::string page = ExpandTemplate(TypicalTemplate(kSmallSize), listing, options);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kChecksTimed; ++i) {
      const std::vector<Finding> findings = CheckPage(page, listing, trace, Known);
      benchmark::DoNotOptimize(findings.data());
    }
    const double time = SecondsSince(start) / kChecksTimed;
    smallBest.second = std::min(smallBest.second, time);
    state.SetIterationTime(time);
  }
}

// Times a family at two sizes alternately, keeping the best of each in `best`.
void TimePair(benchmark::State& state, const Family& family, std::size_t smallSize,
              std::size_t largeSize, Best& best) {
  const std::string small = FamilyPage(family, smallSize);
  const std::string large = FamilyPage(family, largeSize);
  best.findings = CheckPage(large, {}, {}, Known).size();
  for (auto _ : state) {
    const double timeSmall = TimeCheck(small, {}, {});
    const double timeLarge = TimeCheck(large, {}, {});
    best.first = std::min(best.first, timeSmall);
    best.second = std::min(best.second, timeLarge);
    state.SetIterationTime(timeSmall + timeLarge);
  }
}

void RegisterBenchmarks() {
  benchmark::RegisterBenchmark("expand_vs_check/typical_64MiB", TypicalAgainstExpansion)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->MinTime(1.0)
      ->Repetitions(2);
  for (std::size_t i = 0; i < kGrowthCount; ++i) {
    benchmark::RegisterBenchmark(
        (std::string("check_4MiB_vs_16MiB/") + kGrowthFamilies[i].name).c_str(),
        [i](benchmark::State& state) {
          TimePair(state, kGrowthFamilies[i], 4 * kMiB, 16 * kMiB, growthBest[i]);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(0.5);
  }
  benchmark::RegisterBenchmark("check_plain_8MiB",
                               [](benchmark::State& state) {
                                 // A page as sellers build it: the typical template,
                                 // expanded.
                                 const std::string page =
                                     ExpandTemplate(TypicalTemplate(8 * kMiB), DemoListing());
                                 for (auto _ : state) {
                                   const double time = TimeCheck(page, {}, {});
                                   plainBest.second = std::min(plainBest.second, time);
                                   state.SetIterationTime(time);
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->MinTime(0.5);
  benchmark::RegisterBenchmark("check_small_20KiB", SmallPage)
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime()
      ->MinTime(0.5);
  for (std::size_t i = 0; i < kScanCount; ++i) {
    benchmark::RegisterBenchmark(
        (std::string("check_2MiB_vs_8MiB/") + kScanFamilies[i].name).c_str(),
        [i](benchmark::State& state) {
          TimePair(state, kScanFamilies[i], 2 * kMiB, 8 * kMiB, scanBest[i]);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(0.5);
  }
}

const char* Verdict(bool met) {
  return met ? "met" : "NOT MET";
}

void PrintSummary() {
  std::printf("\nPage check figures (best times of this run):\n");
  if (typicalBest.Ran()) {
    const double ratio = typicalBest.second / typicalBest.first;
    std::printf(
        "  1. typical 64 MiB page (%zu findings): expansion %.1f ms, check %.1f ms -> %.2fx the "
        "expansion (target <= %.0fx): %s\n",
        typicalBest.findings, typicalBest.first * 1e3, typicalBest.second * 1e3, ratio,
        kAgainstExpansionLimit, Verdict(ratio <= kAgainstExpansionLimit));
  }
  std::printf("  2. pathological pages, 4 MiB against 16 MiB (target <= %.1fx the time):\n",
              kGrowthLimit);
  for (std::size_t i = 0; i < kGrowthCount; ++i) {
    const Best& best = growthBest[i];
    if (!best.Ran()) {
      continue;
    }
    const double ratio = best.second / best.first;
    std::printf("    %-34s %8.1f ms %8.1f ms -> %.2fx (%zu findings): %s\n",
                kGrowthFamilies[i].name, best.first * 1e3, best.second * 1e3, ratio, best.findings,
                Verdict(ratio <= kGrowthLimit));
  }
  std::printf(
      "  3. each kind of markup, one piece a line: 2 MiB and 8 MiB (target <= %.0fx the time), "
      "8 MiB against a plain 8 MiB page",
      kScanGrowthLimit);
  if (plainBest.Ran()) {
    std::printf(" of %.1f ms (target <= %.0fx)", plainBest.second * 1e3, kAgainstPlainLimit);
  }
  std::printf(":\n");
  for (std::size_t i = 0; i < kScanCount; ++i) {
    const Best& best = scanBest[i];
    if (!best.Ran()) {
      continue;
    }
    const double growth = best.second / best.first;
    std::printf("    %-34s %8.1f ms %8.1f ms -> %.2fx", kScanFamilies[i].name, best.first * 1e3,
                best.second * 1e3, growth);
    bool met = growth <= kScanGrowthLimit;
    if (plainBest.Ran()) {
      const double againstPlain = best.second / plainBest.second;
      std::printf(", %.2fx plain", againstPlain);
      met = met && againstPlain <= kAgainstPlainLimit;
    }
    std::printf(" (%zu findings): %s\n", best.findings, Verdict(met));
  }
  if (smallBest.Ran()) {
    std::printf("  4. a small page of 20 KiB, as a batch build checks many: %.1f us a check\n",
                smallBest.second * 1e6);
  }
}

}  // namespace
}  // namespace bidquill::bench

int main(int argc, char** argv) {
  bidquill::bench::KeepFreedMemoryInTheHeap();
  bidquill::bench::RegisterBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bidquill::bench::PrintSummary();
  return 0;
}
