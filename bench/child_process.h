#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bidquill::bench {

// Runs a fresh copy of this program with `arguments` followed by the number of a file descriptor
// it may write its report to, and returns that report, or nothing when the child failed or the
// platform cannot do this. A fresh process counts nothing the parent allocated towards its peak
// memory.
std::optional<std::string> RunSelfInChild(const std::vector<std::string>& arguments);

// Writes a child's report to the descriptor it was given. Returns whether all was written.
bool WriteReport(int descriptor, const std::string& report);

// The largest resident size of this process so far, in MiB, or a negative number when unknown.
double PeakResidentMiB();

}  // namespace bidquill::bench
