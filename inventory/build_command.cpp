/*
 * Runs `bidquill build`: the arguments become a Request, the listing file or table becomes page
 * jobs, and BuildPages builds them while callbacks report each page. ParseArguments makes sure
 * that exactly one of --listing and --listings is given, which RunBuildCommand relies on to choose
 * between One and Many; both end in Build. Findings go to the console's out stream, problems and
 * progress to err. The exit status only rises as pages are told about, and Ctrl+C reaches the
 * build through a flag that the tick turns into a stop request.
 */
#include "inventory/build_command.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <stop_token>
#include <system_error>
#include <utility>

#include "files/file_error.h"
#include "files/os_files.h"
#include "inventory/batch_build.h"
#include "inventory/json.h"
#include "inventory/listing_file.h"
#include "inventory/listing_table.h"
#include "inventory/page_names.h"

namespace bidquill {
namespace {

// Set by Ctrl+C while pages are being built; looked at between pages and at every tick.
volatile std::sig_atomic_t interrupted = 0;

// Little is allowed inside a signal handler, so it only sets the flag; the tick in Build asks for
// the stop later, from ordinary code.
void OnInterrupt(int) {
  interrupted = 1;
}

// Ctrl+C stops the build instead of the process while the object lives.
class InterruptCatcher {
 public:
  // The flag is cleared before the handler is installed: a Ctrl+C from an earlier build is
  // forgotten, and one that comes right after installing is kept.
  InterruptCatcher() {
    interrupted = 0;
    previous_ = std::signal(SIGINT, OnInterrupt);
  }
  // SIG_ERR means that the handler could not be installed. It is no handler to put back, so the
  // default is set instead.
  ~InterruptCatcher() { std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_); }
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

 private:
  void (*previous_)(int) = SIG_DFL;
};

// A type of its own, so that RunBuildCommand adds the hint about --help to mistakes in the
// arguments alone.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An empty string means that the option was not given; ParseArguments refuses empty values, so the
// two cannot be confused.
struct Request {
  std::string templatePath;
  std::string listing;
  std::string output;
  std::string listings;
  std::string outDir;
  std::string nameColumn;
  bool help = false;
};

// Takes the options one by one, as `--name value` or `--name=value`, and then checks that they go
// together. Throws UsageError at the first mistake.
Request ParseArguments(const std::vector<std::string>& arguments) {
  Request request;
  struct Option {
    const char* name;
    const char* shortName;
    // The member of Request that takes the value, so that one loop serves every option in the
    // table.
    std::string Request::*value;
  };
  const Option options[] = {
      {"--template", nullptr, &Request::templatePath},
      {"--listing", nullptr, &Request::listing},
      {"--output", "-o", &Request::output},
      {"--listings", nullptr, &Request::listings},
      {"--out-dir", nullptr, &Request::outDir},
      {"--name-column", nullptr, &Request::nameColumn},
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      request.help = true;
      continue;
    }
    const Option* matched = nullptr;
    std::string value;
    bool hasValue = false;
    // The "=" is part of the comparison, so `--listings=a.csv` is not taken for --listing. For
    // `--output=page.html` the name has 8 characters and the value starts at 9. The short name has
    // no such form: `-o=page.html` is an unknown option.
    for (const Option& option : options) {
      const std::string name = option.name;
      if (argument == name || (option.shortName != nullptr && argument == option.shortName)) {
        matched = &option;
      } else if (argument.starts_with(name + "=")) {
        matched = &option;
        value = argument.substr(name.size() + 1);
        hasValue = true;
      }
    }
    if (matched == nullptr) {
      if (argument.starts_with("-") && argument != "-") {
        throw UsageError("unknown option '" + argument + "'");
      }
      throw UsageError("unexpected argument '" + argument + "'");
    }
    if (!hasValue) {
      if (i + 1 >= arguments.size()) {
        throw UsageError(std::string("missing value after '") + argument + "'");
      }
      // The next argument is taken as it stands, even with a leading dash: `-o -x.html` names the
      // page `-x.html`.
      value = arguments[++i];
    }
    // Both spellings fill the same member, so `-o a.html --output=b.html` is caught here too.
    if (!(request.*(matched->value)).empty()) {
      throw UsageError(std::string("'") + matched->name + "' is given twice");
    }
    if (value.empty()) {
      throw UsageError(std::string("'") + matched->name + "' needs a value");
    }
    request.*(matched->value) = value;
  }
  // Help needs no other option, so it skips the checks below; a mistake found in the loop above
  // still comes first.
  if (request.help) {
    return request;
  }
  // The two are equal when both options are given or neither is; past this test exactly one is.
  if (request.listing.empty() == request.listings.empty()) {
    throw UsageError(
        "give either --listing FILE with -o PAGE, or --listings FILE with --out-dir "
        "FOLDER");
  }
  if (!request.listing.empty()) {
    if (request.output.empty()) {
      throw UsageError("--listing needs -o PAGE.html, the page file to write");
    }
    if (!request.outDir.empty() || !request.nameColumn.empty()) {
      throw UsageError("--out-dir and --name-column go with --listings, not --listing");
    }
  } else {
    if (request.outDir.empty()) {
      throw UsageError("--listings needs --out-dir FOLDER, the folder to write the pages to");
    }
    if (!request.output.empty()) {
      throw UsageError("-o goes with --listing; --listings writes into --out-dir");
    }
  }
  return request;
}

// The field a finding lies in, by the listing record's names.
std::string FieldName(const Finding& finding) {
  const std::optional<FindingField> field = FieldOf(finding);
  if (!field) {
    return "template";
  }
  if (field->field.empty()) {
    return "body tag";  // made from several fields
  }
  // Links count from 0 in the finding and from 1 for the reader: an origin.link of 2 adds " 3" to
  // the name.
  std::string name(field->field);
  if (field->link) {
    name += " " + std::to_string(finding.origin.link + 1);
  }
  return name;
}

// Adds a full stop when the last byte comes after '.' in ASCII, as letters and digits do; an empty
// text stays empty. Without the cast, the bytes of UTF-8 letters would be negative where char is
// signed, and would get none.
std::string WithFullStop(std::string text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
    text += '.';
  }
  return text;
}

// The line is written by its length and not as a format, so percent signs and zero bytes in names
// or messages go out unchanged.
void PrintLine(std::FILE* stream, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
}

// Throws when the file cannot be read; RunBuildCommand prints the message and returns
// kBuildFailed.
std::string ReadInput(const std::string& name) {
  std::string bytes;
  const std::filesystem::path path = os::PathFromText(name);
  const os::Status status = os::ReadWholeFile(path, bytes);
  if (!status.ok) {
    throw FileFailure(FileAction::kOpen, path, status.reason);
  }
  return bytes;
}

// One listing of the batch and how it is told.
struct Row {
  std::size_t row = 0;   // 0: the one listing of --listing
  std::string pageName;  // the page file as the findings name it
};

// One run of the command. It keeps a reference to the console, which must outlive it, and the
// length of the progress bar now on the screen.
class BuildRun {
 public:
  explicit BuildRun(const BuildConsole& console) : console_(console) {}

  // Builds the single page of --listing. Its row number 0 keeps "row N" out of the messages.
  int One(const Request& request) {
    ListingEntry entry;
    try {
      entry = ParseListing(ReadInput(request.listing));
    } catch (const json::Error& error) {
      return FileProblem(request.listing, error);
    }
    // --template wins over the TemplatePath in the listing file, so it is set after parsing.
    if (!request.templatePath.empty()) {
      entry.listing.TemplatePath = request.templatePath;
    }
    // The job points into `entry`, which lives until Build has returned.
    std::vector<PageJob> jobs = {{&entry.listing, os::PathFromText(request.output)}};
    return Build(jobs, {{0, request.output}});
  }

  int Many(const Request& request) {
    ListingTable table;
    std::string bytes = ReadInput(request.listings);
    try {
      table = IsJsonName(request.listings) ? ListingsFromJson(bytes, request.nameColumn)
                                           : ListingsFromCsv(std::move(bytes), request.nameColumn);
    } catch (const json::Error& error) {
      return FileProblem(request.listings, error);
    }
    // Only a notice: an unused column does not change the exit status.
    for (const std::string& column : table.unusedColumns) {
      PrintLine(console_.err, "bidquill: " + request.listings + ": the column \"" + column +
                                  "\" is no field of a listing and is not used");
    }
    // Made only once the table has been read, so a table with a syntax error leaves no new folder
    // behind. A folder that exists already is no error.
    const std::filesystem::path folder = os::PathFromText(request.outDir);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
      PrintLine(console_.err, "bidquill: cannot create the folder \"" +
                                  os::PathText(os::AbsolutePath(folder)) + "\"" +
                                  (error ? ": " + error.message() : std::string()));
      return kBuildFailed;
    }

    std::vector<std::string> wanted;
    std::vector<std::size_t> rowNumbers;
    wanted.reserve(table.rows.size());
    rowNumbers.reserve(table.rows.size());
    for (const TableRow& row : table.rows) {
      wanted.push_back(row.name);
      rowNumbers.push_back(row.row);
    }
    // Names are made for all rows, also for those left out below, so that names[i] belongs to
    // table.rows[i].
    const std::vector<std::string> names = PageFileNames(wanted, rowNumbers);

    int status = kBuildClean;
    std::vector<PageJob> jobs;
    std::vector<Row> rows;
    jobs.reserve(table.rows.size());
    rows.reserve(table.rows.size());
    // The findings name a page by the folder as given, then a separator and the page's name.
    const std::string shownFolder = (std::filesystem::path(request.outDir) / "").generic_string();
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const TableRow& row = table.rows[i];
      const std::string pageName = shownFolder + names[i];
      // A bad row costs only its own page: the rest are still built, and the status remembers the
      // failure.
      if (!row.error.empty()) {
        PrintLine(console_.err, "bidquill: row " + std::to_string(row.row) + ", " +
                                    (row.errorField.empty() ? "" : row.errorField + ": ") +
                                    WithFullStop(row.error) + " No page was built.");
        status = kBuildFailed;
        continue;
      }
      // As char8_t the name is read as UTF-8 on every platform; a plain char string would be read
      // in the system's own encoding on Windows.
      const std::u8string name(names[i].begin(), names[i].end());
      // Each page's listing is made by the thread that builds it, when it does.
      jobs.emplace_back(folder / std::filesystem::path(name),
                        [&table, &request, i](TListing& listing) {
                          // Fill comes first, since it would overwrite a template path set before
                          // it. The table and the request are held by reference from the building
                          // threads, so neither may change until Build returns; `i` is copied
                          // because the loop moves on.
                          table.Fill(i, listing);
                          if (!request.templatePath.empty()) {
                            listing.TemplatePath = request.templatePath;
                          }
                        });
      // Added together with its job, so that rows[k] describes jobs[k]. With row 2 of three in
      // error, rows[1] is the table's row 3.
      rows.push_back({row.row, pageName});
    }
    // Rows refused above have no job, so Build knows nothing of them; the worse of the two results
    // counts.
    return std::max(status, Build(jobs, rows));
  }

 private:
  static bool IsJsonName(const std::string& name) {
    return name.size() >= 5 && (name.ends_with(".json") || name.ends_with(".JSON"));
  }

  int FileProblem(const std::string& file, const json::Error& error) {
    PrintLine(console_.err, "bidquill: " + file + ":" + std::to_string(error.where().line) + ":" +
                                std::to_string(error.where().column) + ": " + error.problem());
    return kBuildFailed;
  }

  // Builds the jobs and reports them; `rows` must match `jobs` index by index. BuildPages calls
  // tick and pageDone on this thread, so the counters and the status need no lock.
  int Build(const std::vector<PageJob>& jobs, const std::vector<Row>& rows) {
    std::stop_source stop;
    const InterruptCatcher catcher;
    int status = kBuildClean;
    std::size_t finished = 0;
    std::size_t built = 0;
    BatchOptions options;
    options.threads = console_.threads;
    options.stop = stop.get_token();
    options.tick = [&] {
      // The flag is looked at here, so a Ctrl+C takes effect within about one tick.
      if (interrupted != 0) {
        stop.request_stop();
      }
      DrawProgress(finished, jobs.size());
    };
    options.pageDone = [&](std::size_t index, const PageOutcome& outcome) {
      ++finished;
      // The bar is wiped before anything is printed, or the line would start on top of it; the
      // next tick draws it again.
      ClearProgress();
      const Row& row = rows[index];
      const std::string where = row.row == 0 ? "" : "row " + std::to_string(row.row) + ", ";
      switch (outcome.status) {
        case PageOutcome::Status::kBuilt:
          ++built;
          for (const Finding& finding : outcome.findings) {
            PrintLine(console_.out, CompilerStyleLine(row.pageName, finding) + " (" + where +
                                        FieldName(finding) + ")");
          }
          // As --check counts them: warnings alone leave the status clean.
          if (std::any_of(outcome.findings.begin(), outcome.findings.end(),
                          [](const Finding& f) { return f.severity == Severity::kError; })) {
            // The larger value is kept, so errors found in a later page do not hide that an
            // earlier one was not built.
            status = std::max<int>(status, kBuildErrorsFound);
          }
          break;
        case PageOutcome::Status::kFailed:
          PrintLine(console_.err,
                    "bidquill: " + (row.row == 0 ? "" : "row " + std::to_string(row.row) + ": ") +
                        WithFullStop(outcome.error) + " The page " + row.pageName +
                        " was not built.");
          status = std::max<int>(status, kBuildFailed);
          break;
        case PageOutcome::Status::kCancelled:
          // Nothing is said for each cancelled page; the one line after the batch counts what was
          // built.
          break;
      }
    };
    // The returned outcomes are not needed, as pageDone has been told each of them.
    BuildPages(jobs, console_.isKnown, options);
    ClearProgress();
    // Comes before the ordinary result, so a stopped run returns kBuildInterrupted even when pages
    // had errors or failed.
    if (interrupted != 0 || stop.stop_requested()) {
      PrintLine(console_.err, "bidquill: stopped: " + std::to_string(built) + " of " +
                                  std::to_string(jobs.size()) +
                                  " pages were built; no page was left half written");
      return kBuildInterrupted;
    }
    if (console_.progress && rows.size() > 1) {
      PrintLine(console_.err,
                std::to_string(built) + " of " + std::to_string(jobs.size()) + " pages built");
    }
    return status;
  }

  void DrawProgress(std::size_t finished, std::size_t total) {
    if (!console_.progress || total < 2) {
      return;
    }
    constexpr std::size_t kWidth = 40;
    // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 3 of 8
    // pages fill 3 * 40 / 8 = 15 of the 40 places.
    const std::size_t filled = total == 0 ? kWidth : finished * kWidth / total;
    std::string bar = "\r[" + std::string(filled, '#') + std::string(kWidth - filled, ' ') + "] " +
                      std::to_string(finished) + "/" + std::to_string(total) + " pages";
    // The carriage return draws over the old bar. The count never falls and the total stays, so a
    // new bar is never shorter than the one it covers. With no line break at the end, it needs the
    // flush to show at once.
    std::fputs(bar.c_str(), console_.err);
    std::fflush(console_.err);
    drawn_ = bar.size();
  }

  // Covers the bar with as many spaces as it had bytes and returns to the start of the line. Does
  // nothing when no bar is drawn, so it can be called before every message.
  void ClearProgress() {
    if (drawn_ == 0) {
      return;
    }
    std::string blank = "\r";
    blank.append(drawn_, ' ').append("\r");
    std::fputs(blank.c_str(), console_.err);
    std::fflush(console_.err);
    drawn_ = 0;
  }

  const BuildConsole& console_;
  std::size_t drawn_ = 0;
};

}  // namespace

// The text repeats the option table of ParseArguments and the exit statuses by hand, so a change
// to either belongs here as well.
std::string BuildCommandHelp() {
  return "Usage: bidquill build [--template T.html] --listing ITEM.json -o PAGE.html\n"
         "       bidquill build [--template T.html] --listings ITEMS.csv --out-dir FOLDER\n"
         "                      [--name-column COLUMN]\n"
         "\n"
         "Builds pages from listing files or a table without opening a window, each exactly as\n"
         "\"Build Page\" builds it, and checks each as --check does.\n"
         "\n"
         "  --template T.html     the template of every listing (default: each listing's\n"
         "                        TemplatePath)\n"
         "  --listing ITEM.json   a listing file; its page is written to -o PAGE.html\n"
         "  -o, --output PAGE     the page file to write for --listing\n"
         "  --listings FILE       a CSV table with a header row of field names, or a listing\n"
         "                        file (.json) with a list of listings: one page each\n"
         "  --out-dir FOLDER      where the pages of --listings go (made if missing)\n"
         "  --name-column COLUMN  the column (or field) the page file names are made from;\n"
         "                        without it the pages are row-1.html, row-2.html, ...\n"
         "\n"
         "Each finding is printed as PAGE:LINE:COLUMN: SEVERITY: MESSAGE [RULE] (row, FIELD).\n"
         "Exit status, as for --check: 0 every page built and no error found (warnings alone\n"
         "give 0), 1 an error found in a page, 2 a page not built or another error, 130\n"
         "stopped with Ctrl+C.\n";
}

// Turns every outcome into an exit status: mistakes in the arguments and exceptions derived from
// std::exception are printed to err and give kBuildFailed.
int RunBuildCommand(const std::vector<std::string>& arguments, const BuildConsole& console) {
  Request request;
  try {
    request = ParseArguments(arguments);
  } catch (const UsageError& error) {
    PrintLine(console.err, std::string("bidquill: build: ") + error.what());
    PrintLine(console.err, "Try 'bidquill build --help'.");
    return kBuildFailed;
  }
  if (request.help) {
    std::fputs(BuildCommandHelp().c_str(), console.out);
    return kBuildClean;
  }
  BuildRun run(console);
  // bad_alloc derives from std::exception, so it has to be caught first to get its own message.
  try {
    return request.listing.empty() ? run.Many(request) : run.One(request);
  } catch (const std::bad_alloc&) {
    PrintLine(console.err, "bidquill: there is not enough memory");
  } catch (const std::exception& error) {
    PrintLine(console.err, "bidquill: " + WithFullStop(error.what()));
  }
  return kBuildFailed;
}

}  // namespace bidquill
