#pragma once

// Building lists of origin runs: each run starts where the one before it ends, and neighbours
// have different origins.

#include <cstddef>
#include <vector>

#include "engine/page_origin.h"

namespace bidquill {

// The text whose runs `runs` are grew at `at` (its old end) by bytes from `origin`.
void AddRun(std::vector<OriginRun>& runs, std::size_t at, Origin origin);

// The text grew at `at` by the bytes [begin, end) of another text whose runs are `source`.
void AddRuns(std::vector<OriginRun>& runs, std::size_t at, const std::vector<OriginRun>& source,
             std::size_t begin, std::size_t end);

// The text was cut to its first `length` bytes.
void CutRuns(std::vector<OriginRun>& runs, std::size_t length);

// Where the bytes of a pass's text came from, when that is followed: the runs of the text the pass
// reads, the runs to fill for the text it writes, and the origin of the inserted values (for the
// values taken in turn, `link` is replaced by the number of the value); likewise the places where
// empty text was put in, those of the text read and those to fill for the text written, where
// each empty value the pass inserts adds one.
struct PassOrigins {
  const std::vector<OriginRun>& text;
  std::vector<OriginRun>& out;
  Origin value;
  const std::vector<EmptySpot>& textSpots;
  std::vector<EmptySpot>& outSpots;
};

// Carries the empty spots of a text into a text made from it as the text is read from start to
// end, its bytes copied, or dropped where a token is replaced. A spot goes with the byte after it
// (the spots at the text's end with its end); one inside dropped bytes goes with them. The spots
// are added to `out` in order, so a spot the writer adds itself at the end of what it wrote comes
// after those carried before it.
class SpotCarrier {
 public:
  SpotCarrier(const std::vector<EmptySpot>& in, std::vector<EmptySpot>& out) : in_(in), out_(out) {}

  // The bytes [.., to) of the text, those from `from` on, were copied to `at` on.
  void Copy(std::size_t from, std::size_t to, std::size_t at);
  // The spots still to carry that lie at or before `offset` go to `at`.
  void Keep(std::size_t offset, std::size_t at);
  // The spots still to carry that lie before `to` are dropped.
  void Drop(std::size_t to);

 private:
  const std::vector<EmptySpot>& in_;
  std::vector<EmptySpot>& out_;
  std::size_t next_ = 0;
};

}  // namespace bidquill
