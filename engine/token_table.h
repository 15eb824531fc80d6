#pragma once

// The nine tokens in the order of their passes, and the facts about them the expansion relies on,
// derived from the table at compile time.

#include <array>
#include <cstddef>
#include <string_view>

namespace bidquill::tokens {

inline constexpr std::array<std::string_view, 9> kTokens = {
    "%name%",    "%description%", "%shipping%", "%condition%", "%email%",
    "%picture%", "%auction%",     "%body%",     "%image%",
};
inline constexpr std::size_t kPasses = kTokens.size();

// The pass of a token, or kPasses for a text that is no token.
constexpr std::size_t PassOf(std::string_view token) {
  for (std::size_t pass = 0; pass < kPasses; ++pass) {
    if (kTokens[pass] == token) {
      return pass;
    }
  }
  return kPasses;
}

namespace detail {

constexpr std::size_t ShortestToken() {
  std::size_t shortest = kTokens[0].size();
  for (const std::string_view token : kTokens) {
    shortest = token.size() < shortest ? token.size() : shortest;
  }
  return shortest;
}

constexpr std::size_t LongestToken() {
  std::size_t longest = 0;
  for (const std::string_view token : kTokens) {
    longest = token.size() > longest ? token.size() : longest;
  }
  return longest;
}

// Every token is "%", a word without "%", and "%".
constexpr bool PercentOnlyAtTheEnds() {
  for (const std::string_view token : kTokens) {
    if (token.size() < 3 || token.front() != '%' || token.back() != '%' ||
        token.substr(1, token.size() - 2).find('%') != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

constexpr bool SecondLettersDiffer() {
  for (std::size_t a = 0; a < kPasses; ++a) {
    for (std::size_t b = a + 1; b < kPasses; ++b) {
      if (kTokens[a][1] == kTokens[b][1]) {
        return false;
      }
    }
  }
  return true;
}

constexpr std::array<unsigned char, 256> PassBySecondLetter() {
  std::array<unsigned char, 256> pass{};
  for (unsigned char& p : pass) {
    p = kPasses;
  }
  for (std::size_t p = 0; p < kPasses; ++p) {
    pass[static_cast<unsigned char>(kTokens[p][1])] = static_cast<unsigned char>(p);
  }
  return pass;
}

}  // namespace detail

inline constexpr std::size_t kPicturePass = PassOf("%picture%");
inline constexpr std::size_t kShortestToken = detail::ShortestToken();
inline constexpr std::size_t kLongestToken = detail::LongestToken();
// The longest word between a token's percent signs.
inline constexpr std::size_t kLongestWord = kLongestToken - 2;
// The pass whose token has the given second letter (the first letter of its word), or kPasses.
inline constexpr std::array<unsigned char, 256> kPassBySecondLetter = detail::PassBySecondLetter();

static_assert(detail::PercentOnlyAtTheEnds(), "a token is \"%\", a word without \"%\", and \"%\"");
static_assert(detail::SecondLettersDiffer(),
              "each \"%\" can begin one token only: the one with the letter that follows it");
static_assert(kPicturePass < kPasses, "the picture pass is in the table");
static_assert(kPasses < 32, "a set of passes fits in the bits of an unsigned");

}  // namespace bidquill::tokens
