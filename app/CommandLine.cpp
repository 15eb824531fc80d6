/*
 * Decides from the command line whether the program finishes without its window, and does that
 * work. RunCommandLine offers the arguments to the build subcommand first, then looks each option
 * up in one table and gathers the check's settings in a CheckRequest; it acts only once the whole
 * line has been read. RunChecks takes the pages in the order given, passes their findings to a
 * FindingReport on standard output and keeps the worst status. Failures are told on standard
 * error, apart from the findings.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "app/BuildCommand.h"
#include "app/ErrorDisplay.h"
#include "app/FindingReport.h"
#include "app/TextConversion.h"
#include "check/page_check.h"
#include "engine/listing.h"
#include "files/os_files.h"

namespace bidquill {
namespace {

// The values rise with gravity: RunChecks combines them with std::max, so a new status must keep
// that order. Usage errors end with kFailed too.
enum ExitStatus { kClean = 0, kErrorsFound = 1, kFailed = 2 };

// What an option does; the table below names each option once, with its help.
enum class Action {
  kHelp,
  kVersion,
  kCheck,
  kFormat,
  kQuiet,
  kWarningsAsErrors,
  kToolkit,       // one of Qt's own options, left to the window's start
  kToolkitValue,  // one of Qt's own options that takes a value
};

// The value field is for the help alone. Whether the parser accepts a value depends on the action,
// through takesValue in RunCommandLine, so a new option with a value needs a change in both
// places.
struct Option {
  std::string_view name;   // with its dashes
  std::string_view alias;  // a short form, or empty
  Action action;
  std::string_view value;  // the value it takes, for the help; empty when it takes none
  std::string_view help;   // empty: not shown
};

// HelpText prints the entries in this order. Qt's options need an entry although they have no
// help, because an argument not found here ends the program with a usage error before the window
// can start.
constexpr Option kOptions[] = {
    {"--check", "", Action::kCheck, "PAGE.html",
     "Checks each page file named (\"-\" reads standard input) for what marketplaces refuse or "
     "strip and for likely mistakes, and prints one line per finding."},
    {"--format", "", Action::kFormat, "text|json|sarif",
     "How --check writes its findings: one line per finding (text, the default), a JSON array "
     "with one object per finding (file, line, column, severity, rule, message, field), or "
     "SARIF 2.1.0."},
    {"--quiet", "", Action::kQuiet, "", "With --check: prints errors only, no warnings."},
    {"--warnings-as-errors", "", Action::kWarningsAsErrors, "",
     "With --check: exits with 1 when a warning is found, too."},
    {"--help", "-h", Action::kHelp, "", "Prints this help."},
    {"--version", "-v", Action::kVersion, "", "Prints the version."},
    // Qt's own options, for the window.
    {"-platform", "", Action::kToolkitValue, "", ""},
    {"-platformpluginpath", "", Action::kToolkitValue, "", ""},
    {"-platformtheme", "", Action::kToolkitValue, "", ""},
    {"-plugin", "", Action::kToolkitValue, "", ""},
    {"-qwindowgeometry", "", Action::kToolkitValue, "", ""},
    {"-qwindowicon", "", Action::kToolkitValue, "", ""},
    {"-qwindowtitle", "", Action::kToolkitValue, "", ""},
    {"-display", "", Action::kToolkitValue, "", ""},
    {"-geometry", "", Action::kToolkitValue, "", ""},
    {"-session", "", Action::kToolkitValue, "", ""},
    {"-style", "", Action::kToolkitValue, "", ""},
    {"-stylesheet", "", Action::kToolkitValue, "", ""},
    {"-name", "", Action::kToolkitValue, "", ""},
    {"-title", "", Action::kToolkitValue, "", ""},
    {"-reverse", "", Action::kToolkit, "", ""},
    {"-widgetcount", "", Action::kToolkit, "", ""},
    {"-nograb", "", Action::kToolkit, "", ""},
    {"-dograb", "", Action::kToolkit, "", ""},
    {"-sync", "", Action::kToolkit, "", ""},
};

constexpr std::string_view kColumnsHelp =
    "Each finding names the line and column where it starts, both counted from 1. Lines end at "
    "CR LF, CR or LF. A column counts the characters of the page as it is decoded in its "
    "encoding: a character of several bytes counts as one, and a tab counts as one.";

// This text states what RunChecks and UsageError return, so it has to change along with them.
constexpr std::string_view kStatusHelp =
    "Exit status of --check: 0 when no errors are found (warnings alone give 0 unless "
    "--warnings-as-errors), 1 when an error is found, 2 when a file cannot be read, the findings "
    "cannot be written, or the options are wrong. The worst status of all the files is the "
    "program's.";

// The option an argument names ("--format=json" names --format), or nullptr.
const Option* FindOption(std::string_view argument) {
  // Without a '=' find gives npos, and substr then keeps the whole argument.
  const std::string_view name = argument.substr(0, argument.find('='));
  for (const Option& option : kOptions) {
    // Qt's options may be written with one dash or two.
    const bool toolkit =
        option.action == Action::kToolkit || option.action == Action::kToolkitValue;
    // For "--style=fusion" the name is "--style", and dropping one dash gives "-style", which
    // matches the table. The program's own options get no such leniency: "-check" is unknown.
    if (name == option.name || (!option.alias.empty() && name == option.alias) ||
        (toolkit && name.starts_with("--") && name.substr(1) == option.name)) {
      return &option;
    }
  }
  return nullptr;
}

// Writes text to standard error.
void Tell(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// Returns the status as well, so that a caller can report the mistake and leave in one statement.
int UsageError(const std::string& message) {
  Tell("bidquill: " + message + "\nTry 'bidquill --help' for more information.\n");
  return kFailed;
}

// The text in lines of at most 79 characters, each after `indent`.
std::string Wrapped(std::string_view text, std::string_view indent) {
  constexpr std::size_t kWidth = 79;
  std::string out;
  std::string line(indent);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    // For the last word space is npos; the count is then far too large and substr cuts it to the
    // end of the text.
    const std::string_view word = text.substr(at, space - at);
    // The first test asks whether the line already holds a word, so a word wider than the line
    // never leaves an empty line before it. After 74 characters a word of 4 still fits (74 + 1 + 4
    // = 79), while one of 5 starts a new line.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line = indent;
    }
    if (line.size() > indent.size()) {
      line += ' ';
    }
    line += word;
    // The end is set by hand because npos + 1 wraps round to 0, which would start the text over
    // and never finish.
    at = space == std::string_view::npos ? text.size() : space + 1;
  }
  return out + line + "\n";
}

std::string HelpText() {
  std::string text =
      "Usage: bidquill [options] [TEMPLATE.html]\n"
      "       bidquill --check [--format=text|json|sarif] [--quiet] [--warnings-as-errors] "
      "PAGE.html...\n\n" +
      Wrapped(
          "Builds the HTML description page of an auction listing from a template. Without "
          "options it opens its window; a LISTING.json named instead of a template opens it "
          "with that listing filled in. 'bidquill build --help' tells how to build pages from "
          "listing files and tables without a window.",
          "") +
      "\nOptions:\n";
  for (const Option& option : kOptions) {
    if (option.help.empty()) {
      continue;
    }
    // Builds headings such as "-h, --help" and "--format <text|json|sarif>".
    std::string names(option.name);
    if (!option.alias.empty()) {
      names = std::string(option.alias) + ", " + names;
    }
    if (!option.value.empty()) {
      names += " <" + std::string(option.value) + ">";
    }
    text += "  " + names + "\n" + Wrapped(option.help, "      ");
  }
  text += "\nArguments:\n  TEMPLATE.html\n" +
          Wrapped("The template to open the window with, in \"Path to Template:\".", "      ");
  text += "\n" + Wrapped(kColumnsHelp, "") + "\n" + Wrapped(kStatusHelp, "");
  return text;
}

// Filled while the arguments are read, before it is known whether --check is among them. Without
// it, files may hold a template's name and the request is simply dropped.
struct CheckRequest {
  std::vector<std::string> files;  // as given
  ReportFormat format = ReportFormat::kText;
  bool quiet = false;
  bool warningsAsErrors = false;
};

// Reads a file, or standard input for "-"; false with the reason when it cannot.
bool ReadPage(const std::string& file, std::string& page, std::string& reason) {
  if (file == "-") {
    // The stream buffer iterators skip no white space, so the line ends and columns of the
    // findings match the input.
    page.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (std::cin.bad()) {
      reason = std::strerror(errno);
      return false;
    }
    return true;
  }
  const os::Status status = os::ReadWholeFile(os::PathFromText(file), page);
  reason = status.reason;
  return status.ok;
}

bool StandardErrorIsATerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

std::string Counted(std::size_t count, const char* what) {
  // The plural is made by adding an "s", so the word must allow that: 1 gives "1 file", 0 gives "0
  // files".
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

int RunChecks(const CheckRequest& request) {
  // Has to come before the first read from std::cin. The output here goes through stdout and
  // stderr, so it does not depend on the streams being in step.
  std::ios::sync_with_stdio(false);
  FindingReport report(request.format, stdout);
  int status = kClean;
  std::size_t errors = 0;
  std::size_t warnings = 0;
  for (const std::string& file : request.files) {
    std::string page;
    std::string reason;
    if (!ReadPage(file, page, reason)) {
      // Puts out what the report has written so far, so that the message follows it when both
      // streams end in the same place.
      std::fflush(stdout);
      Tell("bidquill: " + file + ": cannot read the file: " + reason + "\n");
      // No std::max is needed, as this is the highest status; the remaining files are still
      // checked.
      status = kFailed;
      continue;
    }
    // A page on its own: everything in it is the template's.
    std::vector<Finding> findings = CheckPage(page, TListing{}, PageTrace{}, QtKnowsEncoding);
    // Counts and grades each finding before deciding whether to drop it. With --quiet and
    // --warnings-as-errors, a page with two warnings lists neither, yet the status is 1 and both
    // are in the count.
    std::erase_if(findings, [&](const Finding& finding) {
      const bool error = finding.severity == Severity::kError;
      (error ? errors : warnings) += 1;
      if (error || request.warningsAsErrors) {
        // Keeps a 2 left by an earlier file that could not be read. The cast is there because
        // std::max wants both arguments of one type.
        status = std::max(status, static_cast<int>(kErrorsFound));
      }
      return request.quiet && !error;
    });
    report.Add(file, findings);
  }
  // Comes before the flush, so that a failure to write the report's end is noticed as well.
  report.Finish();
  // The flush tells only of what was still buffered; ferror remembers a write that failed earlier.
  // Either one replaces the status of the checks.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Tell("bidquill: cannot write the findings: " + std::string(std::strerror(errno)) + "\n");
    return kFailed;
  }
  // The summary is for someone watching; a redirected standard error gets only the failures.
  if (StandardErrorIsATerminal()) {
    Tell("bidquill: " + Counted(request.files.size(), "file") +
         " checked: " + Counted(errors, "error") + ", " + Counted(warnings, "warning") + "\n");
  }
  return status;
}

// Writes text to standard output; the status to end with.
int Print(const std::string& text) {
  // The result can be ignored here because a failed write leaves its mark for ferror below.
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Tell("bidquill: cannot write to standard output: " + std::string(std::strerror(errno)) + "\n");
    return kFailed;
  }
  return kClean;
}

}  // namespace

// Leaves argc and argv as they are, so the window's start still sees every argument.
std::optional<int> RunCommandLine(int& argc, char** argv) {
  // Goes first, since the loop below would take "build" for a file name and refuse options it does
  // not know.
  if (const std::optional<int> status = RunBuildSubcommand(argc, argv)) {
    return status;
  }
  CheckRequest request;
  bool check = false;
  bool help = false;
  bool version = false;
  // Options of the check given without --check.
  std::string checkOption;
  // Only mistakes end the loop early, so "--help --bogus" is a usage error and prints no help.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" stands for standard input, so it counts as a file despite its dash.
    if (argument == "-" || !argument.starts_with("-")) {
      request.files.emplace_back(argument);
      continue;
    }
    const Option* option = FindOption(argument);
    if (option == nullptr) {
      return UsageError("unknown option '" + std::string(argument) + "'");
    }
    const std::size_t equals = argument.find('=');
    const bool takesValue =
        option->action == Action::kFormat || option->action == Action::kToolkitValue;
    if (equals != std::string_view::npos && !takesValue) {
      return UsageError("option '" + std::string(option->name) + "' takes no value");
    }
    switch (option->action) {
      case Action::kHelp:
        help = true;
        break;
      case Action::kVersion:
        version = true;
        break;
      case Action::kCheck:
        check = true;
        break;
      case Action::kFormat: {
        // Stays empty when --format is the last argument, which then fails as an unknown format.
        // The next argument is taken whatever it looks like: "--format --quiet" complains of the
        // format '--quiet'.
        std::string_view value;
        if (equals != std::string_view::npos) {
          value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
          value = argv[++i];
        }
        if (value == "text") {
          request.format = ReportFormat::kText;
        } else if (value == "json") {
          request.format = ReportFormat::kJson;
        } else if (value == "sarif") {
          request.format = ReportFormat::kSarif;
        } else {
          return UsageError("unknown format '" + std::string(value) +
                            "' for --format (text, json or sarif)");
        }
        checkOption = "--format";
        break;
      }
      case Action::kQuiet:
        request.quiet = true;
        checkOption = "--quiet";
        break;
      case Action::kWarningsAsErrors:
        request.warningsAsErrors = true;
        checkOption = "--warnings-as-errors";
        break;
      case Action::kToolkitValue:
        if (equals == std::string_view::npos) {
          // Skipped so that "fusion" in "-style fusion" is not taken for a file. If the value is
          // absent, i merely passes argc and the loop ends.
          ++i;  // its value
        }
        break;
      case Action::kToolkit:
        break;
    }
  }
  if (help) {
    return Print(HelpText());
  }
  if (version) {
    // The version macro must be a string literal, as it is joined to its neighbours at compile
    // time.
    return Print(std::string(kApplicationTitle) + " " BIDQUILL_VERSION "\n");
  }
  if (!check) {
    // Tested only after the loop, because --check may follow the options that depend on it. The
    // message names the last of them given.
    if (!checkOption.empty()) {
      return UsageError(checkOption + " works only with --check");
    }
    // The window starts; it takes what is left (Qt's options, and names of files).
    return std::nullopt;
  }
  // Without this test a check of no files would end with 0, as if pages had passed.
  if (request.files.empty()) {
    return UsageError("--check needs the name of a page file ('-' for standard input)");
  }
  return RunChecks(request);
}

}  // namespace bidquill
