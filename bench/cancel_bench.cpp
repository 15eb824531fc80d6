// cancel_bench: how soon a build stops after "Cancel", in every step the run takes off the GUI
// thread: reading the template and making its line breaks CR LF, the expansion, the page check
// and saving. A large LF template with comments in it (so that every step has work to do) is
// built again and again, and a stop is asked for at moments spread over each step; the figure is
// the longest time from the request to the step giving up. Target: kTarget seconds.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "bench/demo_listing.h"
#include "bench/process_timing.h"
#include "bench/typical_template.h"
#include "engine/errors.h"
#include "run/page_build.h"

namespace bidquill::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kTemplateSize = 256 * kMiB;
constexpr int kRequests = 8;
constexpr double kTarget = 0.2;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The typical template with LF breaks and an HTML comment on every other line.
std::string CommentedLfTemplate(std::size_t size) {
  const std::string crLf = TypicalTemplate(size);
  std::string text;
  text.reserve(size + size / 8);
  std::size_t next = 0;
  bool comment = false;
  for (std::size_t at = crLf.find("\r\n"); at != std::string::npos; at = crLf.find("\r\n", next)) {
    text.append(crLf, next, at - next);
    text += comment ? "<!-- kept for later -->\n" : "\n";
    comment = !comment;
    next = at + 2;
  }
  text.append(crLf, next);
  return text;
}

// The steps of MakePage, as its progress reports tell them apart.
enum Step { kReading, kExpansion, kCheck, kSteps };
constexpr const char* kStepNames[kSteps] = {"reading, line breaks", "expansion", "page check"};

// Makes the page once, with a stop asked for `after` seconds into `step`. Returns the step it
// was in at the request and how long it took to give up then; nothing when it had ended before.
struct Stopped {
  Step step;
  double delay;
};

std::optional<Stopped> MakePageStoppedIn(const TListing& listing, Step step, double after) {
  std::atomic<int> at = kReading;
  std::stop_source source;
  bool cancelled = false;
  Clock::time_point ended;
  std::atomic<bool> over = false;
  std::jthread thread([&] {
    try {
      PageBuildRun run(listing, {}, CommonEncoding);
      run.MakePage(source.get_token(), [&](std::size_t done, std::size_t total) {
        at = done == total ? kCheck : kExpansion;
      });
    } catch (const BuildCancelled&) {
      cancelled = true;
    }
    ended = Clock::now();
    over = true;
  });
  while (at.load() < step && !over) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(after));
  const Step requestedIn = static_cast<Step>(at.load());
  const Clock::time_point requested = Clock::now();
  source.request_stop();
  thread.join();
  if (!cancelled) {
    return std::nullopt;
  }
  return Stopped{requestedIn, Seconds(ended - requested)};
}

// How long each step of MakePage takes, as its progress reports tell the steps apart.
std::array<double, kSteps> TimeSteps(const TListing& listing) {
  PageBuildRun run(listing, {}, CommonEncoding);
  std::array<double, kSteps> lengths{};
  Clock::time_point stepStart = Clock::now();
  int step = kReading;
  run.MakePage({}, [&](std::size_t done, std::size_t total) {
    const int now = done == total ? kCheck : kExpansion;
    while (step < now) {
      lengths[step++] = Seconds(Clock::now() - stepStart);
      stepStart = Clock::now();
    }
  });
  lengths[kCheck] = Seconds(Clock::now() - stepStart);
  return lengths;
}

// The same for saving a page made before.
std::optional<double> SaveStoppedAfter(PageBuildRun& made, double after) {
  std::stop_source source;
  bool cancelled = false;
  Clock::time_point ended;
  std::jthread thread([&] {
    try {
      made.Save(source.get_token());
    } catch (const BuildCancelled&) {
      cancelled = true;
    }
    ended = Clock::now();
  });
  std::this_thread::sleep_for(std::chrono::duration<double>(after));
  const Clock::time_point requested = Clock::now();
  source.request_stop();
  thread.join();
  return cancelled ? std::optional<double>(Seconds(ended - requested)) : std::nullopt;
}

struct Figure {
  int stopped = 0;
  double longest = 0;

  void Add(double delay) {
    ++stopped;
    longest = std::max(longest, delay);
  }
};

void Print(const char* name, const Figure& figure) {
  std::printf(
      "  %-21s stopped %2d times, at the latest %.3f s after the request "
      "(target <= %.1f s): %s\n",
      name, figure.stopped, figure.longest, kTarget,
      figure.stopped > 0 && figure.longest <= kTarget ? "met" : "NOT MET");
}

int Run() {
  const ScratchFolder folder;
  if (!folder.ok()) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return 1;
  }
  const auto templateFile = folder / "template.html";
  if (!WriteFile(templateFile, CommentedLfTemplate(kTemplateSize))) {
    std::fprintf(stderr, "cannot write the template\n");
    return 1;
  }
  TListing listing = DemoListing();
  listing.TemplatePath = templateFile.string();

  // One build in full, for how long each step takes.
  const std::array<double, kSteps> lengths = TimeSteps(listing);
  std::filesystem::create_directory(folder / "out");
  PageBuildRun made(listing, folder / "out", CommonEncoding);
  made.MakePage();
  const Clock::time_point start = Clock::now();
  made.Save();
  const double saving = Seconds(Clock::now() - start);

  // Requests spread over each step from the moment it starts, each told to the step the build was
  // in when it came (a step may take longer or shorter than it did the first time).
  Figure steps[kSteps];
  for (int step = 0; step < kSteps; ++step) {
    for (int i = 0; i < kRequests; ++i) {
      const double after = lengths[step] * (i + 0.5) / kRequests;
      if (const auto stopped = MakePageStoppedIn(listing, static_cast<Step>(step), after)) {
        steps[stopped->step].Add(stopped->delay);
      }
    }
  }
  Figure save;
  for (int i = 0; i < kRequests; ++i) {
    if (const auto delay = SaveStoppedAfter(made, saving * (i + 0.5) / kRequests)) {
      save.Add(*delay);
    }
  }

  std::printf(
      "\nCancel during a build, %zu MiB LF template with comments (steps of %.2f, %.2f, "
      "%.2f and %.2f s), %d requests spread over each step:\n",
      kTemplateSize / kMiB, lengths[kReading], lengths[kExpansion], lengths[kCheck], saving,
      kRequests);
  for (int step = 0; step < kSteps; ++step) {
    Print(kStepNames[step], steps[step]);
  }
  Print("saving", save);
  return 0;
}

}  // namespace
}  // namespace bidquill::bench

int main() {
  return bidquill::bench::Run();
}
