#pragma once

#include <string_view>

#include "check/page_check_findings.h"

namespace bidquill::check {

// The rules about tokens: the nine tokens still in the finished page, and %word% close to one of
// them.
void CheckTokens(std::string_view page, FindingList& findings);

}  // namespace bidquill::check
