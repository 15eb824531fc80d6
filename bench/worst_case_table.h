#pragma once

namespace bidquill::bench {

// The flag that makes expand_bench run one row of the worst-case table as a child process.
inline constexpr const char* kWorstCaseChildFlag = "--worst-case-child";

// The child side: argv holds the flag, the row, "family" or "ordinary", the ordinary page size
// and the report descriptor. Returns the process's exit code.
int RunWorstCaseChild(int argc, char** argv);

// Runs every adversarial family and its ordinary counterpart, each in fresh processes, and
// prints their times and peak memory with the ratios against the targets.
void PrintWorstCaseTable();

}  // namespace bidquill::bench
