/*
 * Maps progress within a span onto the whole scale and reports only increases, checking for a stop
 * first.
 */
#include "engine/expansion_control.h"

#include <utility>

#include "engine/errors.h"

namespace bidquill {

// wantsPolls_ reads stop_ and progress_, so it must stay declared after them.
ExpansionControl::ExpansionControl(std::stop_token stop, ProgressCallback progress,
                                   std::size_t total)
    : stop_(std::move(stop)),
      progress_(std::move(progress)),
      total_(total),
      wantsPolls_(stop_.stop_possible() || progress_) {}

void ExpansionControl::SetSpan(std::size_t from, std::size_t to) {
  spanFrom_ = from;
  spanTo_ = to;
}

void ExpansionControl::CheckStop() const {
  if (stop_.stop_requested()) {
    throw BuildCancelled();
  }
}

void ExpansionControl::Poll(std::size_t part, std::size_t whole) {
  CheckStop();
  const std::size_t width = spanTo_ - spanFrom_;
  // A whole of 0 counts as done, avoiding 0/0; in span [100, 300), 1 of 4 gives 150.
  const double share = whole == 0 ? 1.0 : static_cast<double>(part) / static_cast<double>(whole);
  Report(spanFrom_ + static_cast<std::size_t>(share * static_cast<double>(width)));
}

void ExpansionControl::Finish() {
  CheckStop();
  Report(total_);
}

void ExpansionControl::Report(std::size_t done) {
  // reportedAny_ lets a first report of 0 through, since reported_ starts at 0 too.
  if (!progress_ || (reportedAny_ && done <= reported_)) {
    return;
  }
  reported_ = done;
  reportedAny_ = true;
  progress_(done, total_);
}

}  // namespace bidquill
