#pragma once

// The one table of what each token is: its pass, the field of the listing its value comes from,
// what the page check calls the text it puts in, and how the seller sees that field in the
// windows; and the facts about the tokens the expansion relies on, derived from the table at
// compile time.

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/page_origin.h"

namespace bidquill::tokens {

struct TokenRow {
  std::string_view token;  // as a template holds it
  PageSource source;       // what the page check calls the text the pass puts in
  // The field of the listing record the value is, as listing files and tables name it; empty
  // for the body tag, which is made from several.
  std::string_view field;
  // The main window's caption of the control the value is typed into; empty for the body tag,
  // made from several controls.
  std::string_view caption;
  // How the "Page Check" window names the field a finding came from.
  std::string_view shownAs;
};

// In the order of the passes.
inline constexpr std::array<TokenRow, 9> kTokenRows = {{
    {"%name%", PageSource::kItemName, "ItemName", "Name of Item:", "Name of Item"},
    {"%description%", PageSource::kDescription, "Description", "Description:", "Description"},
    {"%shipping%", PageSource::kShipping, "Shipping", "Shipping:", "Shipping"},
    {"%condition%", PageSource::kCondition, "Condition", "Condition:", "Condition"},
    {"%email%", PageSource::kEMailAddress, "EMailAddress", "E-Mail Address:", "E-Mail Address"},
    {"%picture%", PageSource::kPictureLink, "PictureLinks",
     "Links of other images :", "Links of other images"},
    {"%auction%", PageSource::kAuctionsUrl, "AuctionsUrl", "URL of other auctions",
     "URL of other auctions"},
    {"%body%", PageSource::kBodyTag, "", "", "page colours and background image"},
    {"%image%", PageSource::kImageTag, "ImageUrl",
     "Image to show on page:", "Image to show on page"},
}};
inline constexpr std::size_t kPasses = kTokenRows.size();

namespace detail {

constexpr std::array<std::string_view, kPasses> Tokens() {
  std::array<std::string_view, kPasses> tokens{};
  for (std::size_t pass = 0; pass < kPasses; ++pass) {
    tokens[pass] = kTokenRows[pass].token;
  }
  return tokens;
}

}  // namespace detail

// The tokens alone, in the order of their passes.
inline constexpr std::array<std::string_view, kPasses> kTokens = detail::Tokens();

// The pass whose text the page check calls `source`, or kPasses for the template.
constexpr std::size_t PassOfSource(PageSource source) {
  for (std::size_t pass = 0; pass < kPasses; ++pass) {
    if (kTokenRows[pass].source == source) {
      return pass;
    }
  }
  return kPasses;
}

// What the page check calls the text that `pass` puts in.
constexpr PageSource SourceOf(std::size_t pass) {
  return kTokenRows[pass].source;
}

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
static_assert(PassOfSource(PageSource::kTemplate) == kPasses,
              "the template's own text is no pass's");
static_assert(
    [] {
      for (std::size_t pass = 0; pass < kPasses; ++pass) {
        if (PassOfSource(kTokenRows[pass].source) != pass) {
          return false;
        }
      }
      return true;
    }(),
    "each pass puts in text of a source of its own");
static_assert(kPasses < 32, "a set of passes fits in the bits of an unsigned");

}  // namespace bidquill::tokens
