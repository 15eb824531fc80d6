#pragma once

#include <cstdio>

namespace bidquill {

// Whether the stream is written to a terminal (a console on Windows), where a progress bar can
// be redrawn in place.
bool IsTerminal(std::FILE* stream);

}  // namespace bidquill
