#pragma once

// Names in listing files, table headers and page file names compared without regard to the case
// of ASCII letters, as HTML compares its names; other bytes are compared as they are.

#include <algorithm>
#include <string>
#include <string_view>

#include "check/html_text.h"

namespace bidquill {

inline std::string AsciiLowered(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), html::Lower);
  return lower;
}

inline bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return html::Lower(x) == html::Lower(y); });
}

}  // namespace bidquill
