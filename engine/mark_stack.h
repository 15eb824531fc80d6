#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bidquill {

// A stack of small values (the matcher states of the "%" in a scanner's output) that can tell
// in constant time whether its top entries equal a given sequence, by comparing polynomial hashes
// modulo the prime 2^61 - 1 and checking the entries themselves only when the hashes agree.
class MarkStack {
 public:
  // A sequence of values read from the top of a stack downwards, built one entry at a time by
  // adding entries further down. Its hash is brought up to date when a question needs it.
  class Run {
   public:
    void Clear();
    void AddBelow(std::uint8_t value) { values_.push_back(value); }
    std::size_t size() const { return values_.size(); }

   private:
    friend class MarkStack;
    void UpdateHash();

    std::vector<std::uint8_t> values_;  // values_[0] is the top entry
    std::size_t hashed_ = 0;            // entries the hash covers
    std::uint64_t hash_ = 0;
    std::uint64_t power_ = 1;  // kBase to the power hashed_
  };

  void Clear();
  void Push(std::uint8_t value) { values_.push_back(value); }
  // Removes the top entry and returns it.
  std::uint8_t Pop() {
    assert(!values_.empty());
    const std::uint8_t value = values_.back();
    values_.pop_back();
    if (prefix_.size() - 1 > values_.size() / kStride) {
      prefix_.pop_back();
    }
    // The kept hashes cover whole strides of entries still on the stack.
    assert(!prefix_.empty() && prefix_.size() - 1 <= values_.size() / kStride);
    return value;
  }
  std::size_t size() const { return values_.size(); }
  std::uint8_t operator[](std::size_t index) const { return values_[index]; }

  // Whether the entries just below `height`, read downwards, are `run`.
  bool HoldsBelow(std::size_t height, Run& run);

 private:
  static constexpr std::size_t kStride = 16;

  std::uint64_t PrefixHash(std::size_t length);

  std::vector<std::uint8_t> values_;
  // prefix_[j]: hash of the first j * kStride entries, for the j worked out so far; dropped when
  // an entry it covers is popped.
  std::vector<std::uint64_t> prefix_{0};
};

}  // namespace bidquill
