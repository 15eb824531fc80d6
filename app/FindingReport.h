#pragma once

// The findings of the command line's checks, written in one of three forms: one line per finding
// as compilers write them, JSON (an array with one object per finding) or SARIF 2.1.0, the form
// CI systems show as annotations.

#include <cstdio>
#include <string>
#include <vector>

#include "check/page_check.h"

namespace bidquill {

enum class ReportFormat { kText, kJson, kSarif };

class FindingReport {
 public:
  FindingReport(ReportFormat format, std::FILE* out) : format_(format), out_(out) {}

  // The findings of one file, named as it was given.
  void Add(const std::string& file, const std::vector<Finding>& findings);
  // Writes what is left to write (JSON and SARIF close their document).
  void Finish();

 private:
  void Write(const std::string& text);

  ReportFormat format_;
  std::FILE* out_;
  bool first_ = true;
  std::string results_;  // SARIF results, written by Finish with the rules they use
};

}  // namespace bidquill
