#pragma once

#include <algorithm>
#include <cstddef>

#include "engine/errors.h"

namespace bidquill {

// The size of the whole text being expanded, kept up to date at every replacement, and the
// limit it must stay within at every step.
class PageSize {
 public:
  PageSize(std::size_t size, std::size_t limit) : size_(size), limit_(limit), largest_(size) {}

  std::size_t size() const { return size_; }
  std::size_t limit() const { return limit_; }
  // The largest size so far.
  std::size_t largest() const { return largest_; }

  // A token of `tokenSize` bytes (part of the text) gives way to a value of `valueSize` bytes.
  // Throws PageTooLargeError when the text would then be larger than the limit.
  void Replace(std::size_t tokenSize, std::size_t valueSize) {
    if (valueSize > limit_ || size_ - tokenSize > limit_ - valueSize) {
      throw PageTooLargeError(limit_);
    }
    size_ = size_ - tokenSize + valueSize;
    largest_ = std::max(largest_, size_);
  }

  // Goes back to an earlier size (a pass done again another way).
  void Restore(std::size_t size) { size_ = size; }

 private:
  std::size_t size_;
  std::size_t limit_;
  std::size_t largest_;
};

}  // namespace bidquill
