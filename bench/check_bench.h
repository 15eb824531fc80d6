#pragma once

#include <string>

#include "engine/listing.h"

namespace bidquill::bench {

// The page check's figures: its time on the typical 64 MiB page against that page's expansion,
// and how its time grows on pathological pages (long tags, many attributes, comments and quotes
// left open, "%" everywhere, raw text full of "</"), 4 MiB against 16 MiB.
void RegisterCheckBenchmarks(const std::string& (*typicalTemplate)(), const TListing& listing);

// Prints the figures of the benchmarks above, from their best times.
void PrintCheckSummary();

}  // namespace bidquill::bench
