#pragma once

// The character classes and comparisons in which HTML reads its names and keywords: ASCII only,
// without regard to case.

#include <algorithm>
#include <array>
#include <string_view>

namespace bidquill::html {

// The spaces that separate names and attributes: tab, LF, FF, CR and space.
inline bool IsSpace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

inline bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` starts with `lowerPrefix`, which is in lower case, in any case.
inline bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  return text.size() >= lowerPrefix.size() &&
         std::equal(lowerPrefix.begin(), lowerPrefix.end(), text.begin(),
                    [](char prefix, char c) { return prefix == Lower(c); });
}

// Whether two (short) names are the same, compared byte by byte without a call: names are
// compared on every tag.
inline bool Is(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

// Whether `name` is one of `names`.
template <std::size_t N>
bool IsOneOf(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [name](std::string_view n) { return Is(n, name); });
}

}  // namespace bidquill::html
