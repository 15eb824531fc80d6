#pragma once

// The named character references of HTML: each name as written after "&" (with its final ";", or
// without it for the few names HTML also reads without one) and the one or two code points it
// stands for. The table is generated from the names the conformant parser the check is compared
// with knows (tests/reference/parse5/write_named_references.mjs).

#include <cstddef>
#include <string_view>

namespace bidquill::html {

struct NamedReference {
  std::string_view name;
  char32_t first;
  char32_t second;  // 0 when the name stands for one code point
};

// In byte order of the names.
extern const NamedReference kNamedReferences[];
extern const std::size_t kNamedReferenceCount;

// The longest name, ";" included.
inline constexpr std::size_t kLongestReferenceName = 32;

// The entry of the longest name that `text` starts with, as HTML reads a reference after "&";
// nullptr when none does.
const NamedReference* LongestNamedReference(std::string_view text);

}  // namespace bidquill::html
