// Time to show a 4 MiB page in the source window, against loading the same text into a bare
// QPlainTextEdit set up like the window's; prints the ratio of the two for a UTF-8 page and for a
// legacy 8-bit page, and fails when either is above 1.1.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <string>

#include <QApplication>
#include <QPlainTextEdit>
#include <QStringDecoder>

#include <benchmark/benchmark.h>

#include "bench/heap_settings.h"
#include "ui/controls/WindowFont.h"
#include "ui/windows/Unit2.h"

namespace {

constexpr double kRatioLimit = 1.1;

// A page of HTML lines of varied length with CR LF breaks and a few non-ASCII characters.
std::string MakePage(std::size_t size) {
  std::string page;
  page.reserve(size + 200);
  for (int line = 0; page.size() < size; ++line) {
    page += "<tr><td class=\"item\">Line ";
    page += std::to_string(line);
    page +=
        "</td><td>Gr\xC3\xB6\xC3\x9F"
        "e 12 \xE2\x82\xAC, ";
    page.append(static_cast<std::size_t>(line % 60), 'x');
    page += "</td></tr>\r\n";
  }
  page.resize(size);
  return page;
}

enum class PageKind {
  Utf8,
  // Valid UTF-8 up to a windows-1252 byte at the very end: the whole page is checked before it is
  // read as windows-1252, the slowest way through the encoding rule.
  Legacy,
};

template <PageKind kind>
const std::string& Page() {
  static const std::string page = [] {
    std::string bytes = MakePage(std::size_t{4} << 20);
    if (kind == PageKind::Legacy) {
      bytes.back() = '\x80';
    }
    return bytes;
  }();
  return page;
}

// The CPU time of the calling thread. Everything runs on the one GUI thread, so this is the work
// done; unlike the time on the clock it hardly changes when other programs keep the machine busy.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work>
double TimeOf(Work&& work) {
  const double start = ThreadSeconds();
  work();
  QApplication::processEvents();  // lay out and paint what is now visible
  return ThreadSeconds() - start;
}

// The best times of the two sides of each kind of page.
struct BestTimes {
  double shown = std::numeric_limits<double>::infinity();
  double bare = std::numeric_limits<double>::infinity();
};
std::map<PageKind, BestTimes> best;

// Shows the page in the source window and, in turn, loads it into a bare QPlainTextEdit set up
// like the window's (the same font, size and scroll bar settings), so that both sides see the
// same state of the machine. The bare side gets the text decoded beforehand: only the editor's
// own work is timed there.
template <PageKind kind>
void BM_ShowSourceAgainstBare(benchmark::State& state) {
  const std::string& page = Page<kind>();
  QStringDecoder decoder(kind == PageKind::Utf8 ? "UTF-8" : "windows-1252");
  const QString text = decoder.decode(QByteArrayView(page.data(), qsizetype(page.size())));

  TForm2 form;
  form.ShowSource("");
  QPlainTextEdit edit;
  edit.setFont(bidquill::WindowFont());
  edit.resize(681, 321);
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit.show();
  QApplication::processEvents();

  BestTimes& times = best[kind];
  for (auto _ : state) {
    const double shown = TimeOf([&] { form.ShowSource(page); });
    // The window comes to the front when it shows a page, which repaints the other one as it
    // goes to the back; the bare editor does the same, so that each side pays for that once.
    const double bare = TimeOf([&] {
      edit.setPlainText(text);
      edit.raise();
      edit.activateWindow();
    });
    times.shown = std::min(times.shown, shown);
    times.bare = std::min(times.bare, bare);
    state.SetIterationTime(shown + bare);
  }
  state.counters["shown_ms"] = times.shown * 1e3;
  state.counters["bare_ms"] = times.bare * 1e3;
}
BENCHMARK_TEMPLATE(BM_ShowSourceAgainstBare, PageKind::Utf8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK_TEMPLATE(BM_ShowSourceAgainstBare, PageKind::Legacy)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

// The headless platform warns on every raise(); that line would bury the figures.
void QuietRaiseWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message == QLatin1String("This plugin does not support raise()")) {
    return;
  }
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
  bidquill::bench::KeepFreedMemoryInTheHeap();
  qInstallMessageHandler(QuietRaiseWarnings);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // scripts/run-bench turns a "NOT MET" into the run's outcome.
  for (const auto& [kind, times] : best) {
    if (times.bare <= 0 || times.bare == std::numeric_limits<double>::infinity()) {
      continue;  // a filter left it out
    }
    const double ratio = times.shown / times.bare;
    std::printf(
        "ShowSource of a 4 MiB %s page / bare QPlainTextEdit::setPlainText: %.2f (limit %.1f; best "
        "CPU times of 9 alternating runs, %.1f ms against %.1f ms): %s\n",
        kind == PageKind::Utf8 ? "Utf8" : "Legacy", ratio, kRatioLimit, times.shown * 1e3,
        times.bare * 1e3, ratio <= kRatioLimit ? "met" : "NOT MET");
  }
  return 0;
}
