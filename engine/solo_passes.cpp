/*
 * Runs the passes over one island in ascending order, each reading text_ and writing next_, which
 * then swap. The run stops early at a pass that may be endless or that needs unknown links. Both
 * entry points share the same buffers, so a result must be read or copied before the next call.
 */
#include "engine/solo_passes.h"

#include <bit>
#include <cassert>

#include "engine/islands.h"
#include "engine/origin_runs.h"
#include "engine/token_search.h"
#include "engine/token_table.h"

namespace bidquill {

using tokens::kPicturePass;
using tokens::kTokens;

SoloPasses::SoloPasses(const PassValues& values, std::size_t limit, ExpansionControl& control,
                       bool followsOrigins)
    : values_(values),
      limit_(limit),
      followsOrigins_(followsOrigins),
      control_(control),
      size_(0, limit),
      pass_(size_, control) {}

Solo SoloPasses::Island(std::string_view text, std::size_t& links, Replacements& replacements) {
  size_ = PageSize(text.size(), limit_);
  text_.assign(text);
  origins_.clear();
  spots_.clear();
  if (followsOrigins_) {
    origins_.push_back({0, {}});
  }
  Replacements counted{};
  // Run works on copies because it can take links and still stop at a later pass that may be
  // endless; the caller then handles the island another way, from the same first link.
  std::size_t taken = links;
  const Solo outcome = Run(0, taken, true, counted);
  if (outcome == Solo::kDone) {
    links = taken;
    Add(replacements, counted);
  }
  return outcome;
}

Solo SoloPasses::LoneToken(std::size_t pass, Replacements& replacements) {
  assert(pass != kPicturePass);
  if (values_.mayBeEndless(pass)) {
    return Solo::kMayBeEndless;
  }
  const std::string_view token = kTokens[pass];
  const std::string_view value = values_.value(pass);
  size_ = PageSize(token.size(), limit_);
  size_.Replace(token.size(), value.size());
  text_.assign(value);
  origins_.clear();
  spots_.clear();
  if (followsOrigins_) {
    // An empty value leaves no bytes to carry an origin, so a spot at 0 records it instead.
    if (value.empty()) {
      spots_.push_back({0, {SourceOf(pass)}});
    } else {
      origins_.push_back({0, {SourceOf(pass)}});
    }
  }
  // Written straight to the caller's counts, unlike in Island, so they are complete only on kDone.
  replacements[pass] = 1;
  std::size_t links = 0;
  // The value holds fewer than two "%", so the pass ends with this one replacement.
  assert(tokens::FindToken(value, token, 0) == tokens::kNotFound);
  return Run(pass + 1, links, false, replacements);
}

// Runs the passes from `first` on over text_; `links` counts the links handed out.
Solo SoloPasses::Run(std::size_t first, std::size_t& links, bool linksKnown,
                     Replacements& replacements) {
  // Shifting right and back clears the passes before `first`: with first = 2, mask 1011 becomes
  // 1000.
  unsigned present = TokensIn(text_, control_) >> first << first;
  while (present != 0) {
    // The lowest set bit is the next pass to act. The mask is taken anew after each pass, so a
    // link holding "%auction%" is still replaced, while one holding "%name%" stays as text.
    const auto pass = static_cast<std::size_t>(std::countr_zero(present));
    if (values_.mayBeEndless(pass)) {
      return Solo::kMayBeEndless;
    }
    if (pass == kPicturePass && !linksKnown) {
      return Solo::kNeedsLinks;
    }
    PassOrigins origins{origins_, nextOrigins_, {SourceOf(pass)}, spots_, nextSpots_};
    PassOrigins* const tracked = followsOrigins_ ? &origins : nullptr;
    [[maybe_unused]] const PassResult result =
        pass == kPicturePass
            ? pass_.ReplaceInTurn(text_, kTokens[pass], values_.links(), links, next_, tracked)
            : pass_.ReplaceEverywhere(text_, kTokens[pass], values_.value(pass), next_, tracked);
    assert(result == PassResult::kReplaced);
    replacements[pass] += pass_.replacements();
    text_.swap(next_);
    origins_.swap(nextOrigins_);
    spots_.swap(nextSpots_);
    // The passes up to this one are done with the island.
    present = TokensIn(text_, control_) >> (pass + 1) << (pass + 1);
  }
  return Solo::kDone;
}

}  // namespace bidquill
