#pragma once

#include <optional>

namespace bidquill {

// What the program does without a window, asked for on the command line: --help, --version and
// --check PAGE.html, which prints the page check's findings for a page file one per line as a
// compiler prints its errors, and ends with status 0 without findings, 1 with findings and 2 when
// the file cannot be read (saying why on standard error). None of them needs a display.
//
// Returns the exit status when the arguments ask for one of these, and nothing when the program
// is to start as usual; arguments it does not know (the toolkit's own, for example) are left to
// the usual start.
std::optional<int> RunCommandLine(int& argc, char** argv);

}  // namespace bidquill
