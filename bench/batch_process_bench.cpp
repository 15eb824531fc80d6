// batch_process_bench BIDQUILL SCRIPT: times `bidquill build` on 10,000 listings of a CSV table
// with a typical 20 KiB template, as a whole process, against SCRIPT (bench/batch_build.py), a
// Python script that does the nine replacements of each row with str.replace and writes the
// files, and prints how many times faster bidquill is.
//
// Both read the same template and table and write one page per row into a fresh folder under
// the system's temporary folder (TMPDIR chooses another). Before any timing both are run once and
// a sample of their pages compared byte for byte, so that the times compare the same work. The
// rounds alternate which goes first; the summary gives the median and best wall times, and the
// processor time (user and system) each process used. bidquill checks every page and saves each
// as safely as the window saves its page (a new file flushed to disk, then put in place); the
// script writes its files plainly. Last, bidquill's pages are saved alone, in this process, as
// bidquill saves them: that time is the least the build can take on this machine's disk, and
// gives the most it can gain on the script.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/process_timing.h"
#include "bench/typical_template.h"
#include "files/batch_save.h"
#include "inventory/batch_build.h"

namespace bidquill::bench {
namespace {

constexpr int kRounds = 5;
constexpr int kSavingRounds = 3;
constexpr int kListings = 10'000;
constexpr std::size_t kTemplateSize = 20 * 1024;
constexpr double kTarget = 5.0;

// A table as a seller keeps one: every field filled, a two-line description and five picture
// links per row, values that differ from row to row.
std::string Table() {
  std::string table =
      "ItemName,Description,Shipping,Condition,EMailAddress,PictureLinks,AuctionsUrl,"
      "BgColorCode,TextColorCode,LinkColorCode,UseBackgroundImage,BackgroundImage,ShowImage,"
      "ImageUrl\r\n";
  for (int row = 1; row <= kListings; ++row) {
    const std::string n = std::to_string(row);
    const std::string pictures = "https://pictures.example.com/lamp" + n + "/";
    table += "\"Antique brass desk lamp, no. " + n + "\",";
    table += "\"Solid brass with a green glass shade.\r\nFully working, rewired in 2019.\",";
    table += "\"Insured parcel, 12.50 EUR within the EU\",\"Used, very good\",";
    table += "seller@example.com,\"";
    for (int picture = 1; picture <= 5; ++picture) {
      table += pictures + std::to_string(picture) + ".jpg" + (picture < 5 ? "\n" : "");
    }
    table += "\",https://auctions.example.com/seller,#FFFFF0,#202020,#0000C0,yes,";
    table += "https://pictures.example.com/paper.gif,yes," + pictures + "main.jpg\r\n";
  }
  return table;
}

using Run = ProcessRun;
using Clock = std::chrono::steady_clock;

// The time `bidquill build` takes at the least on this machine: the same pages saved as it saves
// them (each written to its waiting file on every core, kPagesPlacedTogether flushed to disk and
// put in place at a time, the names flushed at the end), with nothing else to do: no start-up, no
// table, no building, no check.
double TimeSavingAlone(const std::vector<std::string>& pages, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const Clock::time_point start = Clock::now();
  BatchSave save;
  std::atomic<std::size_t> next = 0;
  std::atomic<std::size_t> staged = 0;
  {
    std::vector<std::jthread> writers;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
      writers.emplace_back([&] {
        for (std::size_t index = next++; index < pages.size(); index = next++) {
          BatchSave::Page page;
          const auto file = folder / ("row-" + std::to_string(index + 1) + ".html");
          if (save.Stage(index, file, pages[index], {}, page)) {
            save.Add(std::move(page));
          }
          ++staged;
        }
      });
    }
    for (std::size_t committed = 0; committed < pages.size();) {
      if (staged - committed >= kPagesPlacedTogether || staged == pages.size()) {
        committed = staged;
        save.Commit();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }
  save.Commit();
  save.FlushNames();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program to its end with its output thrown away; nothing when it failed.
std::optional<Run> TimeProcess(const std::vector<std::string>& arguments) {
  return RunProcess(arguments, {}, "/dev/null");
}

struct Runs {
  std::vector<Run> runs;

  double Median(double Run::*part) const {
    std::vector<double> sorted;
    for (const Run& run : runs) {
      sorted.push_back(run.*part);
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
  double Best() const {
    double best = runs.front().wall;
    for (const Run& run : runs) {
      best = std::min(best, run.wall);
    }
    return best;
  }
};

int RunBench(const std::string& program, const std::string& script) {
  const ScratchFolder folder;
  if (!folder.ok()) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return 1;
  }
  const auto templateFile = folder / "template.html";
  const auto tableFile = folder / "items.csv";
  const auto ownPages = folder / "bidquill";
  const auto scriptPages = folder / "python";
  if (!WriteFile(templateFile, TypicalTemplate(kTemplateSize)) || !WriteFile(tableFile, Table())) {
    std::fprintf(stderr, "cannot write the template and the table\n");
    return 1;
  }
  const auto fresh = [](const std::filesystem::path& pages) {
    std::filesystem::remove_all(pages);
    ::sync();  // the last round's pages are not written back while this one runs
  };
  const auto runOwn = [&] {
    fresh(ownPages);
    return TimeProcess({program, "build", "--template", templateFile.string(), "--listings",
                        tableFile.string(), "--out-dir", ownPages.string()});
  };
  const auto runScript = [&] {
    fresh(scriptPages);
    return TimeProcess(
        {"python3", script, templateFile.string(), tableFile.string(), scriptPages.string()});
  };

  if (!runOwn() || !runScript()) {
    return 1;
  }
  for (int row = 1; row <= kListings; row += 97) {
    const std::string name = "row-" + std::to_string(row) + ".html";
    const auto own = ReadFile(ownPages / name);
    const auto other = ReadFile(scriptPages / name);
    if (!own || !other || *own != *other) {
      std::fprintf(stderr, "bidquill and the script made different pages for row %d\n", row);
      return 1;
    }
  }

  Runs own;
  Runs other;
  for (int round = 0; round < kRounds; ++round) {
    const bool ownFirst = round % 2 == 0;
    for (int side = 0; side < 2; ++side) {
      const bool runningOwn = (side == 0) == ownFirst;
      const auto run = runningOwn ? runOwn() : runScript();
      if (!run) {
        return 1;
      }
      (runningOwn ? own : other).runs.push_back(*run);
    }
  }

  // The floor: bidquill's own pages saved alone, a few times.
  std::vector<std::string> pages;
  for (int row = 1; row <= kListings; ++row) {
    auto page = ReadFile(ownPages / ("row-" + std::to_string(row) + ".html"));
    if (!page) {
      std::fprintf(stderr, "cannot read back page %d\n", row);
      return 1;
    }
    pages.push_back(std::move(*page));
  }
  const auto savedPages = folder / "saved";
  std::vector<double> saving;
  for (int round = 0; round < kSavingRounds; ++round) {
    fresh(savedPages);
    saving.push_back(TimeSavingAlone(pages, savedPages));
  }
  std::sort(saving.begin(), saving.end());
  const double savingMedian = saving[saving.size() / 2];

  const double ratio = other.Median(&Run::wall) / own.Median(&Run::wall);
  std::printf(
      "\nBatch build, %d listings from a CSV table, typical %zu-byte template, whole process "
      "(%d rounds, %u cores):\n"
      "  bidquill build: median %.3f s, best %.3f s, processor time %.3f s\n"
      "  Python script with str.replace: median %.3f s, best %.3f s, processor time %.3f s\n"
      "  -> bidquill %.2fx faster by the medians (%.2fx by the best times, %.2fx in processor "
      "time) (target >= %.0fx): %s\n",
      kListings, kTemplateSize, kRounds, static_cast<unsigned>(::sysconf(_SC_NPROCESSORS_ONLN)),
      own.Median(&Run::wall), own.Best(), own.Median(&Run::processor), other.Median(&Run::wall),
      other.Best(), other.Median(&Run::processor), ratio, other.Best() / own.Best(),
      other.Median(&Run::processor) / own.Median(&Run::processor), kTarget,
      ratio >= kTarget ? "met" : "NOT MET");
  std::printf(
      "  the same pages saved alone, as bidquill saves them (flushed to disk, no start-up, no "
      "building, no check): median %.3f s, best %.3f s -> the build can at most be %.2fx faster "
      "than the script on this machine\n",
      savingMedian, saving.front(), other.Median(&Run::wall) / savingMedian);
  return 0;
}

}  // namespace
}  // namespace bidquill::bench

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: batch_process_bench BIDQUILL SCRIPT\n");
    return 2;
  }
  return bidquill::bench::RunBench(argv[1], argv[2]);
}
