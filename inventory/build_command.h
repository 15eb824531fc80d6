#pragma once

// `bidquill build`: pages from listing files and tables, without a window.
//
//   bidquill build [--template T.html] --listing ITEM.json -o PAGE.html
//   bidquill build [--template T.html] --listings ITEMS.csv|ITEMS.json --out-dir FOLDER
//                  [--name-column COLUMN]
//
// --template names the template of every listing; without it each listing's TemplatePath is
// used (relative to the current folder, as in the window). A --listings file whose name ends in
// ".json" is a listing file (one listing or a JSON array); any other is a CSV table.
//
// Each page is made exactly as "Build Page" makes it and checked as --check checks a page; each
// finding is printed on standard output as
//   FOLDER/NAME.html:LINE:COLUMN: SEVERITY: MESSAGE [RULE] (row ROW, FIELD)
// and a row that gives no page is told on standard error. The exit status is the worst of all
// pages: 0 when every page was built without findings, 1 when some have findings, 2 when a page
// could not be built (or the command is wrong, or a file cannot be read); 130 after Ctrl+C.

#include <cstdio>
#include <string>
#include <vector>

#include "check/page_encoding.h"

namespace bidquill {

enum BuildStatus {
  kBuildClean = 0,
  kBuildErrorsFound = 1,  // a page was built, and an error found in it
  kBuildFailed = 2,
  kBuildInterrupted = 130,
};

// Where the command writes and what it knows of encodings.
struct BuildConsole {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // Whether `err` is a terminal, where a progress bar is drawn.
  bool progress = false;
  EncodingKnown isKnown;
  // How many pages are built at once; 0: one per core.
  unsigned threads = 0;
};

// Runs `bidquill build` with the arguments that follow "build". Returns the exit status.
int RunBuildCommand(const std::vector<std::string>& arguments, const BuildConsole& console);

// The help text of `bidquill build`.
std::string BuildCommandHelp();

}  // namespace bidquill
