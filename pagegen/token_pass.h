#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bidquill {

// One token pass: replaces the leftmost occurrence of `token` in the text, again and again, until
// the token no longer occurs. The token must begin and end with "%" and hold no other "%". The
// result is the same as searching the whole text from its start after every replacement, but the
// work is proportional to the text size plus the inserted bytes.
//
// Both functions return std::nullopt when the token does not occur in `text` (the text is then
// left as it is, and no copy is made).

// Every occurrence is replaced by `value`. When the repeated search would never end (for example
// because `value` holds the token itself), the pass is recognised as endless and done instead as
// one left-to-right pass over `text`: each occurrence is replaced once and the inserted text is
// not searched again.
std::optional<std::string> ReplaceTokenEverywhere(std::string_view text, std::string_view token,
                                                  std::string_view value);

// The k-th replacement uses values[k], and empty text once the values are used up. Such a pass
// always ends.
std::optional<std::string> ReplaceTokenInTurn(std::string_view text, std::string_view token,
                                              std::span<const std::string> values);

// The plain one-pass replacement used for endless passes: each occurrence in `text`, found left
// to right without overlap, is replaced by `value` once.
std::string ReplaceTokenOnce(std::string_view text, std::string_view token, std::string_view value);

}  // namespace bidquill
