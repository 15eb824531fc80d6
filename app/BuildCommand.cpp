#include "app/BuildCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/TextConversion.h"
#include "inventory/build_command.h"
#include "inventory/terminal.h"

namespace bidquill {

std::optional<int> RunBuildSubcommand(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) != "build") {
    return std::nullopt;
  }
  // The arguments in the bytes they were given in: file names as the system passes them, and the
  // names the findings print.
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  BuildConsole console;
  console.progress = IsTerminal(stderr);
  // The encodings a page is read in are those the window shows pages in.
  console.isKnown = QtKnowsEncoding;
  return RunBuildCommand(arguments, console);
}

}  // namespace bidquill
