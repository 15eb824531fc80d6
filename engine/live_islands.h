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
#include "engine/token_table.h"

namespace bidquill {

// The progress scale from the first island that goes pass by pass on: the search for those
// islands, the nine passes and the sweep that writes the page after them each have an equal
// share of the rest of the scale, laid out over the rest of the template.
class LiveScale {
 public:
  static constexpr std::size_t kSteps = tokens::kPasses + 2;
  static constexpr std::size_t kSearch = 0;
  static constexpr std::size_t kWrite = kSteps - 1;
  // The step of a pass.
  static constexpr std::size_t Pass(std::size_t pass) { return pass + 1; }

  LiveScale(std::size_t from, std::size_t size) : from_(from), size_(size) {}

  // Where step `step` is on the scale when it has come to `at` of the template.
  std::size_t At(std::size_t step, std::size_t at) const {
    // In 64 bits: eleven times a large template may not fit in a 32-bit size_t.
    return from_ + static_cast<std::size_t>((std::uint64_t{step} * (size_ - from_) + (at - from_)) /
                                            kSteps);
  }

 private:
  std::size_t from_;
  std::size_t size_;
};

// A part of the template that goes through the passes one pass at a time.
struct LiveIsland {
  std::size_t begin = 0;  // where it is in the template
  std::size_t end = 0;
  std::string text{};   // as the passes so far have left it
  unsigned tokens = 0;  // the passes whose token `text` holds, one bit each
  // The replacements in the islands done on their own between the live island before and this
  // one.
  Replacements soloBefore{};
  std::string next{};  // the current pass's result, when `replaced`
  bool replaced = false;
  // The links the picture pass handed out up to the end of this island.
  std::size_t linksAfter = 0;
  // Where the bytes of `text` and `next` came from, and where empty text was put in, when that is
  // asked for.
  std::vector<OriginRun> origins{};
  std::vector<OriginRun> nextOrigins{};
  std::vector<EmptySpot> spots{};
  std::vector<EmptySpot> nextSpots{};
};

// The nine passes one at a time over the islands that need it, in the order of the template,
// with the replacements in the islands done on their own between them counted into the size of
// the whole text in their place: the sizes at every step are those of the passes run one at a
// time over the whole template.
class LiveIslands {
 public:
  LiveIslands(const PassValues& values, PageSize& size, ExpansionControl& control,
              const LiveScale& scale, bool followsOrigins);

  // The next island, after the solo islands of `soloBefore`.
  void Add(std::size_t begin, std::size_t end, std::string_view text,
           const Replacements& soloBefore);
  // The solo islands after the last island.
  void SetSoloAfter(const Replacements& soloAfter) { soloAfter_ = soloAfter; }

  // Runs a pass, the passes before it done. Returns whether it changed anything. A pass whose
  // repeated search would never end is done as one sweep over the text it received.
  bool RunPass(std::size_t pass);

  // Frees what the passes needed besides the islands' texts: the last pass is done.
  void DropScratch();

  std::vector<LiveIsland>& islands() { return islands_; }
  // The links the picture pass has handed out, counting those past the end of the list.
  std::size_t linksTaken() const { return linksTaken_; }

 private:
  bool CountSolo(std::size_t pass, const Replacements& replacements);
  PassResult Replace(std::size_t pass, LiveIsland& island, bool once);
  void TellAt(std::size_t pass, const LiveIsland& island);

  const PassValues& values_;
  PageSize& size_;
  ExpansionControl& control_;
  const LiveScale& scale_;
  const bool followsOrigins_;
  TokenPass pass_;
  std::vector<LiveIsland> islands_;
  Replacements soloAfter_{};
  std::size_t linksTaken_ = 0;
};

}  // namespace bidquill
