#pragma once

#include <algorithm>
#include <cassert>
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
    assert(size_ <= limit_);
  }

  // `count` tokens of `tokenSize` bytes give way, one after the other, to values of `valueSize`
  // bytes: the same as `count` calls of Replace. The size moves the same way at every step, so
  // the first step and the last are the ones that could pass the limit.
  void ReplaceMany(std::size_t count, std::size_t tokenSize, std::size_t valueSize) {
    if (count == 0) {
      return;
    }
    Replace(tokenSize, valueSize);
    const std::size_t rest = count - 1;
    if (valueSize > tokenSize) {
      const std::size_t growth = valueSize - tokenSize;
      if (rest > (limit_ - size_) / growth) {
        throw PageTooLargeError(limit_);
      }
      size_ += rest * growth;
      largest_ = std::max(largest_, size_);
      assert(size_ <= limit_);
    } else {
      // The tokens are part of the text: it cannot shrink below nothing.
      size_ -= rest * (tokenSize - valueSize);
    }
  }

  // Goes back to an earlier size (a pass done again another way).
  void Restore(std::size_t size) { size_ = size; }

 private:
  std::size_t size_;
  std::size_t limit_;
  std::size_t largest_;
};

}  // namespace bidquill
