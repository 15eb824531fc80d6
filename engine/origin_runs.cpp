#include "engine/origin_runs.h"

#include <algorithm>
#include <cassert>

namespace bidquill {

void AddRun(std::vector<OriginRun>& runs, std::size_t at, Origin origin) {
  // Each run starts where the one before it ends: the text only grows at its end.
  assert(runs.empty() || runs.back().begin <= at);
  if (runs.empty() || runs.back().origin != origin) {
    runs.push_back({at, origin});
  }
}

void AddRuns(std::vector<OriginRun>& runs, std::size_t at, const std::vector<OriginRun>& source,
             std::size_t begin, std::size_t end) {
  if (begin >= end) {
    return;
  }
  // The run that holds `begin` is the last one starting at or before it.
  auto run =
      std::upper_bound(source.begin(), source.end(), begin,
                       [](std::size_t offset, const OriginRun& r) { return offset < r.begin; }) -
      1;
  for (; run != source.end() && run->begin < end; ++run) {
    AddRun(runs, at + (std::max(run->begin, begin) - begin), run->origin);
  }
}

void SpotCarrier::Copy(std::size_t from, std::size_t to, std::size_t at) {
  for (; next_ < in_.size() && in_[next_].at < to; ++next_) {
    // The spots come in page order.
    assert(in_[next_].at >= from &&
           (out_.empty() || out_.back().at <= at + (in_[next_].at - from)));
    out_.push_back({at + (in_[next_].at - from), in_[next_].origin});
  }
}

void SpotCarrier::Keep(std::size_t offset, std::size_t at) {
  for (; next_ < in_.size() && in_[next_].at <= offset; ++next_) {
    out_.push_back({at, in_[next_].origin});
  }
}

void SpotCarrier::Drop(std::size_t to) {
  while (next_ < in_.size() && in_[next_].at < to) {
    ++next_;
  }
}

void CutRuns(std::vector<OriginRun>& runs, std::size_t length) {
  while (!runs.empty() && runs.back().begin >= length) {
    runs.pop_back();
  }
}

}  // namespace bidquill
