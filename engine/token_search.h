#pragma once

// Searches for "%" and for tokens, shared by the expansion's parts.

#include <cstddef>
#include <string_view>

#include "engine/token_table.h"

namespace bidquill::tokens {

inline constexpr std::size_t kNotFound = std::string_view::npos;

// Offset of the first "%" at or after `from`, or kNotFound (also when `from` is past the end).
inline std::size_t FindPercent(std::string_view text, std::size_t from) {
  return text.find('%', from);
}

// Whether the `count` bytes at `a` and `b` are the same. Tokens are short: a plain loop beats a
// call to memcmp.
inline bool SameBytes(const char* a, const char* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

// Whether text[at, at + token.size()) is `token`, which it may be only if that much text is
// left. The last byte and the letter after the "%" are tested first.
inline bool TokenAt(std::string_view text, std::size_t at, std::string_view token) {
  return text.size() - at >= token.size() && text[at + token.size() - 1] == token.back() &&
         text[at + 1] == token[1] && SameBytes(text.data() + at, token.data(), token.size());
}

// Offset of the leftmost occurrence of `token` at or after `from`, or kNotFound. Every token
// begins with "%", so the search jumps from one "%" to the next.
inline std::size_t FindToken(std::string_view text, std::string_view token, std::size_t from) {
  for (std::size_t at = FindPercent(text, from); at != kNotFound; at = FindPercent(text, at + 1)) {
    if (text.size() - at < token.size()) {
      return kNotFound;
    }
    if (TokenAt(text, at, token)) {
      return at;
    }
  }
  return kNotFound;
}

// Whether `text` ends with `token`.
inline bool EndsWith(std::string_view text, std::string_view token) {
  return text.size() >= token.size() && TokenAt(text, text.size() - token.size(), token);
}

// The passes whose token occurs in `text`, as bit `pass` each. The letter after a "%" names the
// one token that can begin there.
inline unsigned TokensIn(std::string_view text) {
  unsigned found = 0;
  for (std::size_t at = FindPercent(text, 0); at != kNotFound && text.size() - at > 1;
       at = FindPercent(text, at + 1)) {
    const std::size_t pass = kPassBySecondLetter[static_cast<unsigned char>(text[at + 1])];
    if (pass < kPasses && TokenAt(text, at, kTokens[pass])) {
      found |= 1u << pass;
    }
  }
  return found;
}

}  // namespace bidquill::tokens
