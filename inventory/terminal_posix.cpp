/*
 * Asks the POSIX isatty about the descriptor beneath the C stream.
 */
#include <unistd.h>

#include "inventory/terminal.h"

namespace bidquill {

bool IsTerminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) != 0;
}

}  // namespace bidquill
