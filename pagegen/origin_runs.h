#pragma once

// Building lists of origin runs: each run starts where the one before it ends, and neighbours
// have different origins.

#include <cstddef>
#include <vector>

#include "pagegen/page_origin.h"

namespace bidquill {

// The text whose runs `runs` are grew at `at` (its old end) by bytes from `origin`.
void AddRun(std::vector<OriginRun>& runs, std::size_t at, Origin origin);

// The text grew at `at` by the bytes [begin, end) of another text whose runs are `source`.
void AddRuns(std::vector<OriginRun>& runs, std::size_t at, const std::vector<OriginRun>& source,
             std::size_t begin, std::size_t end);

// The text was cut to its first `length` bytes.
void CutRuns(std::vector<OriginRun>& runs, std::size_t length);

}  // namespace bidquill
