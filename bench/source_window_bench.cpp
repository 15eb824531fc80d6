// Time to show a 4 MiB page in the source window, against loading the same text into a bare
// QPlainTextEdit set up like the window's; prints the ratio of the two for a UTF-8 page and for a
// legacy 8-bit page, and fails when either is above 1.1.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QPlainTextEdit>
#include <QStringDecoder>

#include <benchmark/benchmark.h>

#include "ui/Unit2.h"
#include "ui/WindowFont.h"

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

template <PageKind kind>
void BM_ShowSource(benchmark::State& state) {
  TForm2 form;
  form.ShowSource("");
  QApplication::processEvents();
  for (auto _ : state) {
    form.ShowSource(Page<kind>());
    QApplication::processEvents();  // lay out and paint what is now visible
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Page<kind>().size()));
}

template <PageKind kind>
void BM_BarePlainTextEdit(benchmark::State& state) {
  // The text is decoded beforehand, so only the editor's own work is timed here: the same editor
  // as the window's, in the same font, size and scroll bar settings.
  const std::string& page = Page<kind>();
  QStringDecoder decoder(kind == PageKind::Utf8 ? "UTF-8" : "windows-1252");
  const QString text = decoder.decode(QByteArrayView(page.data(), qsizetype(page.size())));
  QPlainTextEdit edit;
  edit.setFont(bidquill::WindowFont());
  edit.resize(681, 321);
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit.show();
  edit.activateWindow();
  edit.setFocus();
  QApplication::processEvents();
  for (auto _ : state) {
    edit.setPlainText(text);
    QApplication::processEvents();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(page.size()));
}

// Everything runs on the one GUI thread, so its CPU time is the work done; unlike the time on the
// clock it hardly changes when other programs keep the machine busy. The median of five runs
// stands for each benchmark.
void Settings(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK_TEMPLATE(BM_ShowSource, PageKind::Utf8)->Apply(Settings);
BENCHMARK_TEMPLATE(BM_BarePlainTextEdit, PageKind::Utf8)->Apply(Settings);
BENCHMARK_TEMPLATE(BM_ShowSource, PageKind::Legacy)->Apply(Settings);
BENCHMARK_TEMPLATE(BM_BarePlainTextEdit, PageKind::Legacy)->Apply(Settings);

// Prints as usual and keeps each benchmark's time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions the median stands for the benchmark; otherwise the single run does.
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& Times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

// The headless platform warns on every raise(); that line would bury the figures.
void QuietRaiseWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message == QLatin1String("This plugin does not support raise()")) {
    return;
  }
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietRaiseWarnings);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& times = reporter.Times();
  bool withinLimit = true;
  for (const char* kind : {"Utf8", "Legacy"}) {
    const std::string arguments = std::string("<PageKind::") + kind + ">";
    const auto shown = times.find("BM_ShowSource" + arguments);
    const auto bare = times.find("BM_BarePlainTextEdit" + arguments);
    if (shown == times.end() || bare == times.end() || bare->second <= 0) {
      continue;  // a filter left one of them out
    }
    const double ratio = shown->second / bare->second;
    std::printf(
        "ShowSource of a 4 MiB %s page / bare QPlainTextEdit::setPlainText: %.2f (limit %.1f)\n",
        kind, ratio, kRatioLimit);
    withinLimit = withinLimit && ratio <= kRatioLimit;
  }
  return withinLimit ? 0 : 1;
}
