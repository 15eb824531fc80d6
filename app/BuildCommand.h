#pragma once

#include <optional>

namespace bidquill {

// `bidquill build ...`: pages from listing files and tables, without a window or a display (see
// inventory/build_command.h). Returns the exit status when the first argument is "build", and
// nothing otherwise.
std::optional<int> RunBuildSubcommand(int argc, char** argv);

}  // namespace bidquill
