// Whether showing a page ever keeps the GUI thread from turning its event loop for long, which is
// what the seller sees as a window that stalls: the longest gap between two turns, measured by a
// timer that asks for a turn every millisecond. Each stall is given twice: as the clock shows it,
// and as the program's own, the time the GUI thread spent delivering events between two turns
// without the time the system kept it waiting for a CPU while it was ready to run (on a machine
// shared with other work, that time is the other work's); the goal holds for the second.
//
// 1. "Build Page" to the page shown, through the whole program (the main window, the build on its
//    thread, the source and page check windows), for pages of 4 MiB, 100 MiB and 1000 MiB (the
//    largest of the typical templates whose page stays under the 1 GiB page size limit). Goal: no
//    stall over 100 ms. BIDQUILL_STALL_SIZES=4,100 (MiB) picks other sizes.
// 2. The anchor: a bare QPlainTextEdit set up like the window's, whose setPlainText of the same
//    text is one stall as long as the call. At 4 MiB the source window and the bare editor take
//    turns, 9 times, for a UTF-8 and a legacy 8-bit page; at 100 MiB the bare editor runs once.
//
// Each figure with a target ends in "met" or "NOT MET" (a page not shown whole, or an error box
// that came up, misses it too); scripts/run-bench turns those into the run's outcome.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "app/BackgroundBuild.h"
#include "bench/heap_settings.h"
#include "bench/typical_template.h"
#include "ui/controls/SourceView.h"
#include "ui/controls/WindowFont.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

namespace {

using Clock = std::chrono::steady_clock;
using bidquill::bench::kMiB;

constexpr double kStallLimitMs = 100;

const char* Verdict(bool met) {
  return met ? "met" : "NOT MET";
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The time the calling thread has waited for a CPU while ready to run, in ms, as the system counts
// it (the second figure of /proc/thread-self/schedstat); 0 where the system does not tell.
double WaitedForCpuMs() {
  std::ifstream stats("/proc/thread-self/schedstat");
  unsigned long long running = 0;
  unsigned long long waiting = 0;
  stats >> running >> waiting;
  return static_cast<double>(waiting) / 1e6;
}

// The application object, which delivers every event, also keeps count of the time the GUI thread
// spends delivering them: running, not sleeping until an event comes or waiting for a CPU.
class MeasuringApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_ > 0) {
      return QApplication::notify(receiver, event);
    }
    const Clock::time_point start = Clock::now();
    const double waited = WaitedForCpuMs();
    ++depth_;
    struct Done {
      MeasuringApplication& app;
      Clock::time_point start;
      double waited;
      ~Done() {
        --app.depth_;
        app.busy_ += std::chrono::duration<double, std::milli>(Clock::now() - start).count() -
                     (WaitedForCpuMs() - waited);
      }
    } done{*this, start, waited};
    return QApplication::notify(receiver, event);
  }

  // The time spent delivering events since the last call, in ms.
  double TakeBusy() { return std::exchange(busy_, 0.0); }

 private:
  int depth_ = 0;
  double busy_ = 0;
};

MeasuringApplication& App() {
  return *static_cast<MeasuringApplication*>(QCoreApplication::instance());
}

// The longest gap between two turns of the event loop, in ms, as the clock shows it, and the
// longest time the GUI thread spent on the events it delivered between two turns: on a machine
// busy with other work the first shows that work as well, the second only the program's own.
struct Stall {
  double wall = 0;
  double own = 0;
  bool errorBox = false;  // an error box came up
};

// Runs the event loop until `done` holds, and returns the longest stall meanwhile. `begin` runs
// inside the loop, as an event handler would. An error box that comes up is closed and counted as
// a failure.
Stall LongestStall(const std::function<void()>& begin, const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  Clock::time_point last = Clock::now();
  Stall longest;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    const Clock::time_point now = Clock::now();
    longest.wall =
        std::max(longest.wall, std::chrono::duration<double, std::milli>(now - last).count());
    longest.own = std::max(longest.own, App().TakeBusy());
    last = now;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      std::fprintf(stderr, "An error box came up: %s\n", qPrintable(box->text()));
      longest.errorBox = true;
      box->reject();
    }
    if (done()) {
      loop.quit();
    }
  });
  tick.start();
  QTimer::singleShot(0, &loop, [&] {
    last = Clock::now();
    App().TakeBusy();
    begin();
  });
  loop.exec();
  return longest;
}

// A fresh folder under the system's temporary folder, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("bidquill-stall-" + std::to_string(QCoreApplication::applicationPid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

long long LineBreaksInFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> buffer(std::size_t{1} << 20);
  long long breaks = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    breaks += std::count(buffer.data(), buffer.data() + in.gcount(), '\n');
  }
  return breaks;
}

// "Build Page" pressed in the main window for a typical template of `size` bytes; the figures
// are taken until the build has ended and the source window shows the whole page.
void BuildPageStall(std::size_t size) {
  const ScratchFolder folder;
  const std::filesystem::path templateFile = folder.path() / "template.html";
  {
    const std::string text = bidquill::bench::TypicalTemplate(size);
    std::ofstream(templateFile, std::ios::binary).write(text.data(), std::streamsize(text.size()));
  }
  TForm1 form1;
  TForm2 form2;
  form1.Form2 = &form2;
  form1.OutputFolder = folder.path();
  form1.Edit5->setText(QString::fromStdString(templateFile.string()));
  form1.show();
  QApplication::processEvents();

  bool started = false;
  const Clock::time_point start = Clock::now();
  Clock::time_point shown;
  const Stall stall = LongestStall(
      [&] {
        started = true;
        form1.CHButton1Click();
      },
      [&] {
        if (!started || form1.PageBuild->IsRunning() || form2.Memo1->IsLoading()) {
          return false;
        }
        shown = Clock::now();
        return true;
      });
  const double shownMs = std::chrono::duration<double, std::milli>(shown - start).count();
  const std::filesystem::path page = folder.path() / "lotvane.html";
  const std::size_t pageSize = std::filesystem::exists(page) ? std::filesystem::file_size(page) : 0;
  const bool whole = pageSize > 0 && form2.Memo1->LineCount() == LineBreaksInFile(page) + 1;
  std::printf(
      "Build Page to page shown, %4.0f MiB page: longest stall %6.1f ms of the program's own "
      "(limit %.0f; %6.1f ms with the waits for a CPU), whole page shown after %5.2f s%s: %s\n",
      static_cast<double>(pageSize) / kMiB, stall.own, kStallLimitMs, stall.wall, shownMs / 1e3,
      whole ? "" : ", not whole", Verdict(whole && !stall.errorBox && stall.own <= kStallLimitMs));
  std::fflush(stdout);
}

// A bare QPlainTextEdit set up like the source window's.
class BareEditor : public QPlainTextEdit {
 public:
  BareEditor() {
    setFont(bidquill::WindowFont());
    resize(681, 321);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    show();
  }

  // The time setPlainText and the painting after it keep the GUI thread, in ms.
  double Show(const QString& text) {
    const Clock::time_point start = Clock::now();
    setPlainText(text);
    raise();
    activateWindow();
    QApplication::processEvents();
    return MsSince(start);
  }
};

QString Decoded(const std::string& page, const char* encoding) {
  QStringDecoder decoder(encoding);
  return decoder.decode(QByteArrayView(page.data(), qsizetype(page.size())));
}

void BareAt100MiB() {
  const std::string page = bidquill::bench::TypicalTemplate(100 * kMiB);
  BareEditor bare;
  const double ms = bare.Show(Decoded(page, "UTF-8"));
  std::printf("Anchor: bare QPlainTextEdit::setPlainText of a 100 MiB page: one stall of %.2f s\n",
              ms / 1e3);
  std::fflush(stdout);
}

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
    std::string bytes = MakePage(4 * kMiB);
    if (kind == PageKind::Legacy) {
      bytes.back() = '\x80';
    }
    return bytes;
  }();
  return page;
}

// The figures of each kind of page: the source window's longest stall and the time until it
// showed the whole page, and the bare editor's one stall; the best of each.
struct Figures {
  double stall = std::numeric_limits<double>::infinity();
  double wall = std::numeric_limits<double>::infinity();
  double shown = std::numeric_limits<double>::infinity();
  double bare = std::numeric_limits<double>::infinity();
};
std::map<PageKind, Figures> best;

// Shows the page in the source window and, in turn, in a bare QPlainTextEdit, so that both sides
// see the same state of the machine. The bare side gets the text decoded beforehand: only the
// editor's own work is timed there.
template <PageKind kind>
void BM_ShowSourceAgainstBare(benchmark::State& state) {
  const std::string& page = Page<kind>();
  const QString text = Decoded(page, kind == PageKind::Utf8 ? "UTF-8" : "windows-1252");
  TForm2 form;
  form.ShowSource("");
  BareEditor bare;
  QApplication::processEvents();

  Figures& figures = best[kind];
  for (auto _ : state) {
    Clock::time_point start;
    double shown = 0;
    const Stall stall = LongestStall(
        [&] {
          start = Clock::now();
          form.ShowSource(page);
        },
        [&] {
          if (form.Memo1->IsLoading()) {
            return false;
          }
          shown = MsSince(start);
          return true;
        });
    // The window comes to the front when it shows a page, which repaints the other one as it
    // goes to the back; the bare editor does the same, so that each side pays for that once.
    const double bareMs = bare.Show(text);
    figures.stall = std::min(figures.stall, stall.own);
    figures.wall = std::min(figures.wall, stall.wall);
    figures.shown = std::min(figures.shown, shown);
    figures.bare = std::min(figures.bare, bareMs);
    state.SetIterationTime((shown + bareMs) / 1e3);
  }
  state.counters["stall_ms"] = figures.stall;
  state.counters["shown_ms"] = figures.shown;
  state.counters["bare_ms"] = figures.bare;
}
BENCHMARK_TEMPLATE(BM_ShowSourceAgainstBare, PageKind::Utf8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK_TEMPLATE(BM_ShowSourceAgainstBare, PageKind::Legacy)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

std::vector<std::size_t> StallSizes() {
  std::vector<std::size_t> sizes;
  const QByteArray chosen = qgetenv("BIDQUILL_STALL_SIZES");
  for (const QByteArray& mib : (chosen.isEmpty() ? QByteArray("4,100,1000") : chosen).split(',')) {
    sizes.push_back(static_cast<std::size_t>(mib.toULong()) * kMiB);
  }
  return sizes;
}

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
  MeasuringApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  // The whole program first, with the heap as the program has it.
  double load[1] = {0};
  if (getloadavg(load, 1) == 1) {
    std::printf("Load average of the machine: %.1f\n", load[0]);
  }
  for (const std::size_t size : StallSizes()) {
    BuildPageStall(size);
  }
  BareAt100MiB();

  bidquill::bench::KeepFreedMemoryInTheHeap();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [kind, figures] : best) {
    if (figures.bare == std::numeric_limits<double>::infinity()) {
      continue;  // a filter left it out
    }
    std::printf(
        "Source window, 4 MiB %s page: longest stall %.1f ms of its own (limit %.0f; %.1f ms with "
        "the waits for a CPU), whole page shown after %.1f ms; anchor: bare "
        "QPlainTextEdit::setPlainText %.1f ms, all of it one stall (stall ratio %.3f; best of 9 "
        "alternating runs): %s\n",
        kind == PageKind::Utf8 ? "Utf8" : "Legacy", figures.stall, kStallLimitMs, figures.wall,
        figures.shown, figures.bare, figures.stall / figures.bare,
        Verdict(figures.stall <= kStallLimitMs));
  }
  return 0;
}
