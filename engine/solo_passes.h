#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/expansion_control.h"
#include "engine/page_origin.h"
#include "engine/page_size.h"
#include "engine/pass_values.h"
#include "engine/token_pass.h"

namespace bidquill {

// How running the passes over an island on its own came out.
enum class Solo {
  kDone,
  kNeedsLinks,   // the picture pass would act, and which links the island gets is not known
  kMayBeEndless  // a pass that may be endless would act: the island must go pass by pass
};

// The nine passes over one island on its own, as long as no pass acts on it that may be endless.
// Such a pass gives the island the same text whether the islands go through the passes one
// after the other or pass by pass, since no other island can make any of its passes endless.
// The island is a part of the whole text at every step, so a step at which it alone is larger
// than the limit ends the expansion with PageTooLargeError, as the whole text would.
class SoloPasses {
 public:
  SoloPasses(const PassValues& values, std::size_t limit, ExpansionControl& control,
             bool followsOrigins);

  // An island of the template, whose picture tokens take the links from number `links` on;
  // `links` is moved on and `replacements` counted up only when that is done.
  Solo Island(std::string_view text, std::size_t& links, Replacements& replacements);

  // An island that is just the token of `pass`, which the picture pass must not act on, its
  // links being unknown: what it becomes is the same for every such island.
  Solo LoneToken(std::size_t pass, Replacements& replacements);

  // The island's text, as the last call left it, and where its bytes came from and empty text
  // was put in, when that is followed (the template's bytes have the template as origin).
  const std::string& text() const { return text_; }
  const std::vector<OriginRun>& origins() const { return origins_; }
  const std::vector<EmptySpot>& spots() const { return spots_; }

 private:
  Solo Run(std::size_t first, std::size_t& links, bool linksKnown, Replacements& replacements);

  const PassValues& values_;
  const std::size_t limit_;
  const bool followsOrigins_;
  const ExpansionControl& control_;
  PageSize size_;
  TokenPass pass_;
  std::string text_;
  std::vector<OriginRun> origins_;
  std::vector<EmptySpot> spots_;
  std::string next_;
  std::vector<OriginRun> nextOrigins_;
  std::vector<EmptySpot> nextSpots_;
};

}  // namespace bidquill
