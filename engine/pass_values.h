#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/listing.h"
#include "engine/page_origin.h"
#include "engine/token_table.h"

namespace bidquill {

// The field whose value a pass inserts: the fields follow the template in the passes' order.
constexpr PageSource SourceOf(std::size_t pass) {
  return static_cast<PageSource>(pass + 1);
}

static_assert(SourceOf(tokens::PassOf("%name%")) == PageSource::kItemName &&
              SourceOf(tokens::PassOf("%description%")) == PageSource::kDescription &&
              SourceOf(tokens::PassOf("%shipping%")) == PageSource::kShipping &&
              SourceOf(tokens::PassOf("%condition%")) == PageSource::kCondition &&
              SourceOf(tokens::PassOf("%email%")) == PageSource::kEMailAddress &&
              SourceOf(tokens::PassOf("%picture%")) == PageSource::kPictureLink &&
              SourceOf(tokens::PassOf("%auction%")) == PageSource::kAuctionsUrl &&
              SourceOf(tokens::PassOf("%body%")) == PageSource::kBodyTag &&
              SourceOf(tokens::PassOf("%image%")) == PageSource::kImageTag);

// How many replacements each pass makes in some part of the text.
using Replacements = std::array<std::size_t, tokens::kPasses>;

inline void Add(Replacements& sum, const Replacements& more) {
  for (std::size_t pass = 0; pass < tokens::kPasses; ++pass) {
    sum[pass] += more[pass];
  }
}

// What the nine passes put in, worked out from the listing once: the value of each pass but the
// picture pass, which takes the links in turn.
class PassValues {
 public:
  explicit PassValues(const TListing& listing);
  PassValues(const PassValues&) = delete;
  PassValues& operator=(const PassValues&) = delete;

  std::string_view value(std::size_t pass) const { return values_[pass]; }
  std::span<const std::string> links() const { return links_; }

  // Whether the pass may never end: its value holds two "%" or more. With fewer, each
  // replacement takes away the token's two "%" and brings at most one, so the pass ends; a value
  // that holds its token has two. The picture pass always ends: its links run out.
  bool mayBeEndless(std::size_t pass) const { return mayBeEndless_[pass]; }

 private:
  const std::vector<std::string>& links_;
  const std::string body_;
  const std::string image_;
  const std::array<std::string_view, tokens::kPasses> values_;
  std::array<bool, tokens::kPasses> mayBeEndless_{};
};

}  // namespace bidquill
