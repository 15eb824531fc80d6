// Time to show a 4 MiB page in the source window, against loading the same text into a bare
// QPlainTextEdit of the same size; prints the ratio of the two and fails above 1.5.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include "ui/Unit2.h"

namespace {

constexpr double kRatioLimit = 1.5;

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

const std::string& Page() {
  static const std::string page = MakePage(std::size_t{4} << 20);
  return page;
}

void BM_ShowSource(benchmark::State& state) {
  TForm2 form;
  form.ShowSource("");
  QApplication::processEvents();
  for (auto _ : state) {
    form.ShowSource(Page());
    QApplication::processEvents();  // lay out and paint what is now visible
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Page().size()));
}

void BM_BarePlainTextEdit(benchmark::State& state) {
  // The text is converted beforehand, so only the editor's own work is timed here.
  const QString text = QString::fromLocal8Bit(Page().data(), static_cast<qsizetype>(Page().size()));
  QPlainTextEdit edit;
  edit.resize(681, 321);
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.show();
  QApplication::processEvents();
  for (auto _ : state) {
    edit.setPlainText(text);
    QApplication::processEvents();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Page().size()));
}

BENCHMARK(BM_ShowSource)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BarePlainTextEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints as usual and keeps each benchmark's time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions the mean stands for the benchmark; otherwise the single run does.
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean") {
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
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
  const auto shown = times.find("BM_ShowSource");
  const auto bare = times.find("BM_BarePlainTextEdit");
  if (shown == times.end() || bare == times.end() || bare->second <= 0) {
    return 0;  // a filter left one of them out
  }
  const double ratio = shown->second / bare->second;
  std::printf("ShowSource of a 4 MiB page / bare QPlainTextEdit::setPlainText: %.2f (limit %.1f)\n",
              ratio, kRatioLimit);
  return ratio <= kRatioLimit ? 0 : 1;
}
