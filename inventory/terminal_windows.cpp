/*
 * Asks the C runtime's _isatty about the stream's descriptor.
 */
#include <io.h>

#include "inventory/terminal.h"

namespace bidquill {

bool IsTerminal(std::FILE* stream) {
  return ::_isatty(::_fileno(stream)) != 0;
}

}  // namespace bidquill
