#pragma once

#include <cstddef>
#include <string>

namespace bidquill::bench {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;
// The size of the typical template the whole-page figures are measured on.
inline constexpr std::size_t kTypicalSize = 64 * kMiB;

// Appends `count` bytes of HTML text without tokens (rows and paragraphs with CR LF breaks).
void AppendFiller(std::string& text, std::size_t count);

// A page as a seller would write it, `size` bytes with CR LF breaks only: a head with the usual
// tokens, then table rows and paragraphs with an occasional "%" of their own (widths in per
// cent), and one "%picture%" every 4 KiB.
std::string TypicalTemplate(std::size_t size);

}  // namespace bidquill::bench
