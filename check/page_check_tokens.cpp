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
// The letters a word holds, one bit each.
std::uint32_t LetterSet(std::string_view letters) {
  std::uint32_t set = 0;
  for (const char c : letters) {
    set |= std::uint32_t{1} << (c - 'a');
  }
  return set;
}

// Whether more than `count` bits are set.
bool MoreThan(std::uint32_t bits, std::size_t count) {
  for (std::size_t i = 0; i < count && bits != 0; ++i) {
    bits &= bits - 1;
  }
  return bits != 0;
}

std::string_view MeantToken(std::string_view inside) {
  const std::string letters = Letters(inside);
  if (letters.size() < 3) {
    return {};
  }
  static const auto kTokenLetters = [] {
    std::array<std::uint32_t, std::size(kTokens)> sets{};
    for (std::size_t i = 0; i < sets.size(); ++i) {
      sets[i] = LetterSet(kTokens[i].substr(1, kTokens[i].size() - 2));
    }
    return sets;
  }();
  const std::uint32_t set = LetterSet(letters);
  std::string_view best;
  std::size_t bestDistance = 3;
  for (std::size_t i = 0; i < std::size(kTokens); ++i) {
    const std::string_view token = kTokens[i];
    const std::string_view word = token.substr(1, token.size() - 2);
    // Short words are one letter off at most: two would make a token of many ordinary words.
    const std::size_t allowed = word.size() >= 7 ? 2 : 1;
    // Each letter one word has and the other lacks takes a step at least: most words are told
    // apart by that alone, without the table of the distance.
    if (MoreThan(set & ~kTokenLetters[i], allowed) || MoreThan(kTokenLetters[i] & ~set, allowed)) {
      continue;
    }
    const std::size_t distance = Distance(letters, word, allowed);
    if (distance <= allowed && distance < bestDistance) {
      best = token;
      bestDistance = distance;
    }
  }
  return best;
}

// The token each of the last few %word%s meant, so that a word a page repeats (a misspelt token
// written on every line) is weighed once.
class MeantTokens {
 public:
  std::string_view Of(std::string_view inside) {
    if (inside.empty()) {
      return {};
    }
    Slot& slot =
        slots_[(inside.size() * 31 + static_cast<unsigned char>(inside.front())) % slots_.size()];
    if (!slot.filled || slot.inside != inside) {
      slot.inside.assign(inside);
      slot.meant = MeantToken(inside);
      slot.filled = true;
    }
    return slot.meant;
  }

 private:
  struct Slot {
    bool filled = false;
    std::string inside;
    std::string_view meant;
  };
  std::array<Slot, 16> slots_;
};

}  // namespace

void CheckTokens(std::string_view page, FindingList& findings) {
  MeantTokens meantTokens;
  StopPoll& poll = findings.Poll();
  poll.Restart();
  std::size_t open = page.find('%');
  while (open != std::string_view::npos) {
    poll.At(open);
    // The next "%" closes this one when it is near enough, and else opens the next.
    const std::size_t next = page.find('%', open + 1);
    if (next == std::string_view::npos || next - (open + 1) > kLongestInside) {
      open = next;
      continue;
    }
    const std::size_t close = next - (open + 1);
    const std::size_t end = open + close + 2;  // just after the closing "%"
    const std::string_view written = page.substr(open, end - open);
    if (tokens::PassOf(written) < tokens::kPasses) {
      if (findings.Take(Rule::kUnfilledToken, open)) {
        findings.Add(Rule::kUnfilledToken, open, written.size(),
                     std::string(written) + " is still in the page: nothing filled it in");
      }
      open = page.find('%', end);
    } else if (const std::string_view meant = meantTokens.Of(written.substr(1, written.size() - 2));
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
