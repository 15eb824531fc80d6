#pragma once

#include "engine/template.h"
#include "files/os_files.h"

namespace bidquill::bench {

// The options as the program's run sets them for the figures that concern memory: the page gets
// its memory the way the program gives it.
inline ExpandOptions AsTheProgramExpands(ExpandOptions options = {}) {
  options.reserve = os::ReserveBuffer;
  return options;
}

}  // namespace bidquill::bench
