#include "check/page_check_tokens.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "check/html_text.h"
#include "engine/token_table.h"

namespace bidquill::check {
namespace {

using tokens::kTokens;

// The most bytes between two "%" that can still be a token written with a few spaces, hyphens
// or letters too many.
constexpr std::size_t kLongestInside = tokens::kLongestWord + 4;

// The word of a %word% written with other capitals, spaces, hyphens or underscores: its letters in
// lower case; empty when it holds anything else.
std::string Letters(std::string_view inside) {
  std::string letters;
  for (const char c : inside) {
    if (html::IsLetter(c)) {
      letters += static_cast<char>(c | 0x20);
    } else if (c != ' ' && c != '-' && c != '_') {
      return {};
    }
  }
  return letters;
}

// The edit distance of two short words, up to a limit (a larger one comes back as limit + 1):
// letters put in, left out, changed, or two neighbours swapped, one step each. Three rows of the
// table are kept: a swap looks two rows back.
std::size_t Distance(std::string_view a, std::string_view b, std::size_t limit) {
  if (a.size() > b.size() + limit || b.size() > a.size() + limit) {
    return limit + 1;
  }
  constexpr std::size_t kColumns = kLongestInside + 2;
  std::array<std::array<std::uint8_t, kColumns>, 3> rows;
  for (std::size_t j = 0; j <= b.size(); ++j) {
    rows[0][j] = static_cast<std::uint8_t>(j);
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    auto& row = rows[i % 3];
    const auto& above = rows[(i - 1) % 3];
    const auto& twoAbove = rows[(i + 1) % 3];
    row[0] = static_cast<std::uint8_t>(i);
    std::uint8_t smallest = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int change = a[i - 1] == b[j - 1] ? 0 : 1;
      int best = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        best = std::min(best, twoAbove[j - 2] + 1);
      }
      row[j] = static_cast<std::uint8_t>(best);
      smallest = std::min(smallest, row[j]);
    }
    if (smallest > limit) {
      return limit + 1;
    }
  }
  return std::min<std::size_t>(rows[a.size() % 3][b.size()], limit + 1);
}

// The token a %word% probably means, or empty text when it is close to none.
std::string_view MeantToken(std::string_view inside) {
  const std::string letters = Letters(inside);
  if (letters.size() < 3) {
    return {};
  }
  std::string_view best;
  std::size_t bestDistance = 3;
  for (const std::string_view token : kTokens) {
    const std::string_view word = token.substr(1, token.size() - 2);
    // Short words are one letter off at most: two would make a token of many ordinary words.
    const std::size_t allowed = word.size() >= 7 ? 2 : 1;
    const std::size_t distance = Distance(letters, word, allowed);
    if (distance <= allowed && distance < bestDistance) {
      best = token;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

void CheckTokens(std::string_view page, FindingList& findings) {
  std::size_t open = page.find('%');
  while (open != std::string_view::npos) {
    const std::size_t close = page.substr(open + 1, kLongestInside + 1).find('%');
    if (close == std::string_view::npos) {
      open = page.find('%', open + 1);
      continue;
    }
    const std::size_t end = open + close + 2;  // just after the closing "%"
    const std::string_view written = page.substr(open, end - open);
    if (tokens::PassOf(written) < tokens::kPasses) {
      if (findings.Take(Rule::kUnfilledToken, open)) {
        findings.Add(Rule::kUnfilledToken, open, written.size(),
                     std::string(written) + " is still in the page: nothing filled it in");
      }
      open = page.find('%', end);
    } else if (const std::string_view meant = MeantToken(written.substr(1, written.size() - 2));
               !meant.empty()) {
      if (findings.Take(Rule::kNearToken, open)) {
        findings.Add(
            Rule::kNearToken, open, written.size(),
            std::string(written) + " is no token: did you mean " + std::string(meant) + "?");
      }
      open = page.find('%', end);
    } else {
      open = end - 1;  // the closing "%" may open the next one
    }
  }
}

}  // namespace bidquill::check
