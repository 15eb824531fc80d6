// whole_process_bench [EXPAND_FILE]: times building a page from the 64 MiB typical template as
// whole processes, expand_file (the program's own reading, expansion and writing) against sed
// with the same substitutions, and prints how many times faster expand_file is.
//
// Both read the same template file and write a page file beside it. Before any timing, both are
// run once and their pages compared byte for byte: sed sees the CR LF template as it is and keeps
// every CR, so equal pages mean both did the same work. The rounds then alternate which of the
// two goes first, so that both see the same load; the summary uses the median and the best time of
// each. sed runs in the C locale, its fastest: no multibyte decoding of the text.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench/demo_listing.h"
#include "bench/process_timing.h"
#include "bench/typical_template.h"
#include "engine/template.h"
#include "engine/token_table.h"

namespace bidquill::bench {
namespace {

constexpr int kRounds = 11;
constexpr double kTarget = 3.0;

// The text as the replacement of a sed `s|...|...|` command: backslash, "&" and the delimiter
// escaped, and a line break written as a backslash before it. Every other byte, CR included,
// stands for itself.
std::string SedReplacement(std::string_view value) {
  std::string escaped;
  for (const char byte : value) {
    if (byte == '\\' || byte == '&' || byte == '|' || byte == '\n') {
      escaped += '\\';
    }
    escaped += byte;
  }
  return escaped;
}

// The sed script that makes the demo listing's page: one substitution per pass, in the passes'
// order, with each value as the expansion inserts it. The picture pass gives the k-th occurrence
// the k-th link and removes the rest: one substitution of the first occurrence per link (the
// range "0,/token/" ends on the first line that still holds the token), then one that removes
// all that are left. None of the demo values holds a token, so going through the text a line at a
// time does what the passes do over the whole text.
std::string SedScript(const TListing& listing) {
  std::string script;
  for (std::size_t pass = 0; pass < tokens::kPasses; ++pass) {
    const std::string token(tokens::kTokens[pass]);
    if (pass == tokens::kPicturePass) {
      for (const std::string& link : listing.PictureLinks) {
        script += "0,/" + token + "/s|" + token + "|" + SedReplacement(link) + "|\n";
      }
      script += "s|" + token + "||g\n";
    } else {
      const std::string value = ExpandTemplate(token, listing);
      script += "s|" + token + "|" + SedReplacement(value) + "|g\n";
    }
  }
  return script;
}

int Run(const std::string& expandFile) {
  const ScratchFolder folder;
  if (!folder.ok()) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return 1;
  }
  const auto templateFile = folder / "template.html";
  const auto scriptFile = folder / "listing.sed";
  const auto ownPage = folder / "expand_file.html";
  const auto sedPage = folder / "sed.html";
  if (!WriteFile(templateFile, TypicalTemplate(kTypicalSize)) ||
      !WriteFile(scriptFile, SedScript(DemoListing()))) {
    std::fprintf(stderr, "cannot write the template and the sed script\n");
    return 1;
  }

  const auto runOwn = [&] {
    std::filesystem::remove(ownPage);
    return TimeProcess({expandFile, templateFile.string(), ownPage.string()}, {});
  };
  const auto runSed = [&] {
    std::filesystem::remove(sedPage);
    return TimeProcess({"sed", "-f", scriptFile.string(), templateFile.string()}, {"LC_ALL=C"},
                       sedPage);
  };

  // The same page from both, or the times would compare different work.
  if (!runOwn() || !runSed()) {
    return 1;
  }
  const auto ownBytes = ReadFile(ownPage);
  const auto sedBytes = ReadFile(sedPage);
  if (!ownBytes || !sedBytes || *ownBytes != *sedBytes) {
    std::fprintf(stderr, "expand_file and sed made different pages (%zu and %zu bytes)\n",
                 ownBytes ? ownBytes->size() : 0, sedBytes ? sedBytes->size() : 0);
    return 1;
  }

  Times own;
  Times sed;
  for (int round = 0; round < kRounds; ++round) {
    const bool ownFirst = round % 2 == 0;
    for (int side = 0; side < 2; ++side) {
      const bool runningOwn = (side == 0) == ownFirst;
      const auto seconds = runningOwn ? runOwn() : runSed();
      if (!seconds) {
        return 1;
      }
      (runningOwn ? own : sed).seconds.push_back(*seconds);
    }
  }

  const double ratio = sed.Median() / own.Median();
  std::printf(
      "\nWhole process, typical 64 MiB template (%zu-byte page, %d rounds):\n"
      "  expand_file: median %.3f s, best %.3f s\n"
      "  sed with the same substitutions: median %.3f s, best %.3f s\n"
      "  -> expand_file %.2fx faster than sed by the medians (%.2fx by the best times) "
      "(target >= %.0fx): %s\n",
      ownBytes->size(), kRounds, own.Median(), own.Best(), sed.Median(), sed.Best(), ratio,
      sed.Best() / own.Best(), kTarget, ratio >= kTarget ? "met" : "NOT MET");
  return 0;
}

}  // namespace
}  // namespace bidquill::bench

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: whole_process_bench [EXPAND_FILE]\n");
    return 2;
  }
  // By default the expand_file built beside this program.
  const std::string expandFile =
      argc == 2 ? argv[1] : bidquill::bench::ExpandFileBesideThisProgram();
  return bidquill::bench::Run(expandFile);
}
