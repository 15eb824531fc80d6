#pragma once

#include <string_view>

#include "check/page_check_findings.h"

namespace bidquill::check {

// The rules read from the page's markup: active content, insecure resources, and the empty
// settings of the body and image tags.
void CheckMarkup(std::string_view page, FindingList& findings);

}  // namespace bidquill::check
