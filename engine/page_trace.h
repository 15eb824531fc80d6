#pragma once

#include <cstddef>
#include <vector>

#include "engine/page_origin.h"
#include "engine/template.h"

namespace bidquill {

// What the expansion told about where the parts of the page came from (see ExpandOptions).
// Where the runs do not cover the page (no runs at all, for a page checked on its own), the rest
// is the template's.
struct PageTrace {
  std::vector<OriginRun> origins;
  std::vector<EmptySpot> emptySpots;
  std::size_t picturesFilled = 0;
};

// Asks an expansion, through `options`, to fill in the trace.
inline void TraceInto(ExpandOptions& options, PageTrace& trace) {
  options.origins = &trace.origins;
  options.emptySpots = &trace.emptySpots;
  options.picturesFilled = &trace.picturesFilled;
}

}  // namespace bidquill
