#pragma once

#include <optional>

namespace bidquill {

// What the program does without a window, asked for on the command line: --help, --version and
// --check PAGE.html..., which checks every page file named, in order ("-" reads standard input),
// prints the findings (one line per finding as a compiler prints its errors, or JSON, or SARIF)
// and ends with the worst status of the files: 0 without errors, 1 with an error (or a warning,
// with --warnings-as-errors), 2 when a file cannot be read or the findings cannot be written.
// An option it does not know is a usage error (status 2). None of them needs a display, and none
// creates the toolkit's application object. Its options are listed in one table in
// CommandLine.cpp.
//
// Returns the exit status when the arguments ask for one of these, and nothing when the program
// is to start as usual; the toolkit's own options (-platform, -style and the like) and names of
// files are left to the usual start.
std::optional<int> RunCommandLine(int& argc, char** argv);

}  // namespace bidquill
