/*
 * Each push is checked against one remembered earlier push, the candidate, before it may take that
 * candidate's place.
 */
#include "engine/endless_pass_detector.h"

namespace bidquill {
namespace {

constexpr std::size_t kFirstCandidateChange = 64;

}  // namespace

void EndlessPassDetector::Start() {
  marks_.Clear();
  state_ = 0;
  candidate_.valid = false;
  work_ = 0;
  nextCandidateAt_ = kFirstCandidateChange;
}

bool EndlessPassDetector::ReplacementPushed(std::size_t depth) {
  const std::size_t height = marks_.size();
  if (candidate_.valid && state_ == candidate_.state && height >= candidate_.height &&
      marks_.HoldsBelow(height, candidate_.dropped)) {
    return true;
  }
  if (!candidate_.valid || work_ >= nextCandidateAt_) {
    // Work can pass several thresholds between two pushes: with work_ at 300, 64 doubles to 512.
    while (nextCandidateAt_ <= work_) {
      nextCandidateAt_ *= 2;
    }
    candidate_.valid = true;
    candidate_.state = state_;
    candidate_.height = height;
    candidate_.depth = depth;
    candidate_.lowest = height;
    candidate_.dropped.Clear();
  }
  return false;
}

void EndlessPassDetector::ReplacementFinished(std::size_t depth) {
  // Once this piece ends, the scan reads text from below the candidate's push, so a later match
  // would prove nothing.
  if (depth <= candidate_.depth) {
    candidate_.valid = false;
  }
}

}  // namespace bidquill
