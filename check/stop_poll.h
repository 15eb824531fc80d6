#pragma once

#include <cstddef>
#include <limits>
#include <stop_token>
#include <string_view>
#include <utility>

#include "engine/errors.h"

namespace bidquill {

// Looks at a stop request now and then while a scan goes through a page: when the scan has moved
// kStride bytes on since it last looked, so that a stop is noticed within a few milliseconds at
// no cost worth counting. A scan tells it where it is with At(offset); offsets only go forward
// within one scan, and Restart() begins the next.
class StopPoll {
 public:
  static constexpr std::size_t kStride = std::size_t{1} << 20;

  // Nobody asks to stop: At() does nothing.
  StopPoll() = default;
  explicit StopPoll(std::stop_token stop)
      : stop_(std::move(stop)), next_(stop_.stop_possible() ? 0 : kNever) {}

  // Throws BuildCancelled when a stop was requested and the scan has come kStride bytes on.
  void At(std::size_t offset) {
    if (offset >= next_) {
      next_ = offset + kStride;
      Now();
    }
  }

  // Throws BuildCancelled when a stop was requested.
  void Now() const {
    if (stop_.stop_requested()) {
      throw BuildCancelled();
    }
  }

  // The bytes up to kStride past `at`: a scan that passes over a run of bytes in one step goes no
  // further than this before it looks at a stop request again.
  static std::string_view Stretch(std::string_view bytes, std::size_t at) {
    return bytes.substr(0, at + kStride);
  }

  // The next scan starts again from its beginning.
  void Restart() {
    if (next_ != kNever) {
      next_ = 0;
    }
  }

  // A poll for the callers that do not stop: shared, since it never changes.
  static StopPoll& None() {
    static StopPoll none;
    return none;
  }

 private:
  static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

  std::stop_token stop_;
  std::size_t next_ = kNever;
};

}  // namespace bidquill
