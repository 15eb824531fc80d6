#include "engine/live_islands.h"

#include <cassert>

#include "engine/islands.h"
#include "engine/token_search.h"

namespace bidquill {

using tokens::kPicturePass;
using tokens::kTokens;

LiveIslands::LiveIslands(const PassValues& values, PageSize& size, ExpansionControl& control,
                         const LiveScale& scale, bool followsOrigins)
    : values_(values),
      size_(size),
      control_(control),
      scale_(scale),
      followsOrigins_(followsOrigins),
      pass_(size, control) {}

void LiveIslands::Add(std::size_t begin, std::size_t end, std::string_view text,
                      const Replacements& soloBefore) {
  islands_.push_back({.begin = begin,
                      .end = end,
                      .text = std::string(text),
                      .tokens = TokensIn(text, control_),
                      .soloBefore = soloBefore});
  if (followsOrigins_) {
    islands_.back().origins.push_back({0, {}});
  }
}

bool LiveIslands::RunPass(std::size_t pass) {
  const unsigned bit = 1u << pass;
  const std::size_t sizeBefore = size_.size();
  bool changed = false;
  bool endless = false;
  for (LiveIsland& island : islands_) {
    changed |= CountSolo(pass, island.soloBefore);
    if ((island.tokens & bit) != 0) {
      const PassResult result = Replace(pass, island, false);
      if (result == PassResult::kEndless) {
        endless = true;
        break;
      }
      island.replaced = result == PassResult::kReplaced;
    }
    if (pass == kPicturePass) {
      island.linksAfter = linksTaken_;
    }
  }
  if (endless) {
    // The literal procedure would never finish this pass: the whole pass is done again as one
    // sweep, from the text it received. No solo island holds its token.
    size_.Restore(sizeBefore);
    changed = false;
    for (LiveIsland& island : islands_) {
      assert(island.soloBefore[pass] == 0);
      if ((island.tokens & bit) != 0) {
        island.replaced = Replace(pass, island, true) == PassResult::kReplaced;
      }
    }
  }
  changed |= CountSolo(pass, soloAfter_);
  for (LiveIsland& island : islands_) {
    if (island.replaced) {
      island.text.swap(island.next);
      island.origins.swap(island.nextOrigins);
      island.spots.swap(island.nextSpots);
      island.tokens = TokensIn(island.text, control_);
      island.replaced = false;
      changed = true;
    }
  }
  return changed;
}

void LiveIslands::DropScratch() {
  for (LiveIsland& island : islands_) {
    std::string().swap(island.next);
    std::vector<OriginRun>().swap(island.nextOrigins);
    std::vector<EmptySpot>().swap(island.nextSpots);
  }
}

// The pass over one island, into its `next`: repeated, or as one sweep.
PassResult LiveIslands::Replace(std::size_t pass, LiveIsland& island, bool once) {
  TellAt(pass, island);
  PassOrigins origins{
      island.origins, island.nextOrigins, {SourceOf(pass)}, island.spots, island.nextSpots};
  PassOrigins* const tracked = followsOrigins_ ? &origins : nullptr;
  const std::string_view token = kTokens[pass];
  if (once) {
    return pass_.ReplaceOnce(island.text, token, values_.value(pass), island.next, tracked);
  }
  if (pass == kPicturePass) {
    return pass_.ReplaceInTurn(island.text, token, values_.links(), linksTaken_, island.next,
                               tracked);
  }
  return pass_.ReplaceEverywhere(island.text, token, values_.value(pass), island.next, tracked);
}

// Counts the replacements of a pass in solo islands into the size of the whole text; returns
// whether there are any. The picture pass hands out the links in turn.
bool LiveIslands::CountSolo(std::size_t pass, const Replacements& replacements) {
  std::size_t count = replacements[pass];
  if (count == 0) {
    return false;
  }
  const std::size_t tokenSize = kTokens[pass].size();
  if (pass != kPicturePass) {
    size_.ReplaceMany(count, tokenSize, values_.value(pass).size());
    return true;
  }
  const auto links = values_.links();
  for (std::size_t checked = 0; count > 0 && linksTaken_ < links.size(); --count) {
    size_.Replace(tokenSize, links[linksTaken_++].size());
    if (++checked % kSearchPart == 0) {
      control_.CheckStop();
    }
  }
  size_.ReplaceMany(count, tokenSize, 0);
  linksTaken_ += count;
  return true;
}

// Tells the control that the pass has come to `island`; the pass polls as it goes through it.
void LiveIslands::TellAt(std::size_t pass, const LiveIsland& island) {
  if (!control_.wantsPolls()) {
    return;
  }
  const std::size_t step = LiveScale::Pass(pass);
  control_.SetSpan(scale_.At(step, island.begin), scale_.At(step, island.end));
  control_.Poll(0, 1);
}

}  // namespace bidquill
