#pragma once

// The islands of a template: the parts that some pass may change.
//
// A run of more than kLongestWord bytes without "%" is never part of a token: a token holds "%"
// only at its two ends, so it would have to contain the whole run between them. No pass changes
// such a run, so the runs cut the template into islands around its clusters of "%" that change
// independently of each other: an occurrence, its replacement and the occurrences formed with it
// never reach past the runs on either side. An island runs from a "%" to the last "%" that
// follows within kLongestWord + 1 bytes of the one before; the rest of the template goes into the
// page as it is.

#include <cassert>
#include <cstddef>
#include <string_view>

#include "engine/expansion_control.h"
#include "engine/token_search.h"
#include "engine/token_table.h"

namespace bidquill {

struct IslandSpan {
  std::size_t begin;  // where it is in the template; the template's size after the last island
  std::size_t end;
  // The pass whose token the island is, byte for byte, or kPasses. Such an island is the most
  // common kind, and what it becomes depends on its pass alone.
  std::size_t lonePass;
};

// The most bytes searched or copied between two checks for a stop request.
inline constexpr std::size_t kSearchPart = std::size_t{1} << 22;

// tokens::TokensIn, a part at a time when someone may ask the expansion to stop: an island, or
// what the passes make of it, may be as large as the page.
inline unsigned TokensIn(std::string_view text, const ExpansionControl& control) {
  if (text.size() <= kSearchPart || !control.wantsPolls()) {
    return tokens::TokensIn(text);
  }
  unsigned found = 0;
  for (std::size_t from = 0; from < text.size(); from += kSearchPart) {
    control.CheckStop();
    // The part reaches on far enough to hold every token that starts in it.
    found |= tokens::TokensIn(text.substr(from, kSearchPart + tokens::kLongestToken - 1));
  }
  return found;
}

// Goes through the islands of a template from left to right.
template <class Tell>
class IslandFinder {
 public:
  // Starts at `from`. When `polled`, tell(at) is called between stretches of kSearchPart bytes
  // searched and after every kPercentsPerTell "%" of one island, with how far the search has
  // come.
  IslandFinder(std::string_view text, std::size_t from, bool polled, Tell tell)
      : text_(text), polled_(polled), tell_(tell) {
    next_ = FindPercent(from);
  }

  // The next island, or one that begins at the template's end.
  IslandSpan Next() {
    const std::size_t begin = next_;
    if (begin == tokens::kNotFound) {
      return {text_.size(), text_.size(), tokens::kPasses};
    }
    // Whether a token begins here; its word holds no "%", so the island goes on at its end.
    std::size_t pass = tokens::kPasses;
    std::size_t last = begin;
    if (text_.size() - begin > 1) {
      pass = tokens::kPassBySecondLetter[static_cast<unsigned char>(text_[begin + 1])];
      if (pass < tokens::kPasses && tokens::TokenAt(text_, begin, tokens::kTokens[pass])) {
        last = begin + tokens::kTokens[pass].size() - 1;
      } else {
        pass = tokens::kPasses;
      }
    }
    std::size_t next = FindPercent(last + 1);
    for (std::size_t percents = 1;
         next != tokens::kNotFound && next - last <= tokens::kLongestWord + 1; ++percents) {
      pass = tokens::kPasses;
      last = next;
      next = FindPercent(last + 1);
      if (polled_ && percents % kPercentsPerTell == 0) {
        tell_(last);
      }
    }
    assert(next == tokens::kNotFound || next - last > tokens::kLongestWord + 1);
    next_ = next;
    return {begin, last + 1, pass};
  }

 private:
  static constexpr std::size_t kPercentsPerTell = std::size_t{1} << 16;

  std::size_t FindPercent(std::size_t from) {
    if (!polled_) {
      return tokens::FindPercent(text_, from);
    }
    for (;; from += kSearchPart) {
      const std::size_t found = tokens::FindPercent(text_.substr(0, from + kSearchPart), from);
      if (found != tokens::kNotFound || from + kSearchPart >= text_.size()) {
        return found;
      }
      tell_(from + kSearchPart);
    }
  }

  std::string_view text_;
  const bool polled_;
  Tell tell_;
  std::size_t next_;
};

}  // namespace bidquill
