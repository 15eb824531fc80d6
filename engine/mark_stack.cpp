#include "engine/mark_stack.h"

#include <algorithm>

// The hash of a sequence x_0 .. x_{n-1} is the sum of (x_i + 1) * kBase^(n-1-i) modulo
// kPrime = 2^61 - 1. The hashes of every kStride-th length of the stack are worked out when a
// question first needs them and kept until an entry they cover is popped, so that the hash of
// any length takes at most kStride - 1 further steps and each entry is hashed about once; the
// stack needs about 1.5 bytes per entry. Equal hashes are confirmed entry by entry, so a
// collision costs time, never a wrong answer.

namespace bidquill {
namespace {

constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
constexpr std::uint64_t kBase = 0x0A3D70A3D70A3D7ull % kPrime;

std::uint64_t Reduce(std::uint64_t value) {
  value = (value & kPrime) + (value >> 61);
  return value >= kPrime ? value - kPrime : value;
}

// a * b modulo kPrime for a, b < kPrime, with 64-bit arithmetic only (the program is also built
// for 32-bit targets, which have no 128-bit integers).
std::uint64_t MultiplyMod(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aHigh = a >> 32, aLow = a & 0xFFFFFFFFu;
  const std::uint64_t bHigh = b >> 32, bLow = b & 0xFFFFFFFFu;
  // a * b = aHigh*bHigh * 2^64 + (aHigh*bLow + aLow*bHigh) * 2^32 + aLow*bLow, and 2^61 = 1.
  const std::uint64_t high = aHigh * bHigh;                  // < 2^58; times 2^64 = 8 times it
  const std::uint64_t middle = aHigh * bLow + aLow * bHigh;  // < 2^62
  const std::uint64_t low = aLow * bLow;                     // < 2^64
  // middle * 2^32 = (middle >> 29) * 2^61 + (middle & (2^29 - 1)) * 2^32
  const std::uint64_t middlePart =
      (middle >> 29) + ((middle & ((std::uint64_t{1} << 29) - 1)) << 32);
  return Reduce(Reduce(high << 3) + Reduce(middlePart) + Reduce(low));
}

std::uint64_t AddMod(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= kPrime ? sum - kPrime : sum;
}

std::uint64_t SubtractMod(std::uint64_t a, std::uint64_t b) {
  return a >= b ? a - b : a + kPrime - b;
}

std::uint64_t Extend(std::uint64_t hash, std::uint8_t value) {
  return AddMod(MultiplyMod(hash, kBase), value + 1u);
}

}  // namespace

void MarkStack::Run::Clear() {
  values_.clear();
  hashed_ = 0;
  hash_ = 0;
  power_ = 1;
}

void MarkStack::Run::UpdateHash() {
  for (; hashed_ < values_.size(); ++hashed_) {
    hash_ = AddMod(hash_, MultiplyMod(values_[hashed_] + 1u, power_));
    power_ = MultiplyMod(power_, kBase);
  }
}

void MarkStack::Clear() {
  values_.clear();
  prefix_.assign(1, 0);
}

std::uint64_t MarkStack::PrefixHash(std::size_t length) {
  while (prefix_.size() - 1 < length / kStride) {
    const std::size_t from = (prefix_.size() - 1) * kStride;
    std::uint64_t hash = prefix_.back();
    for (std::size_t i = from; i < from + kStride; ++i) {
      hash = Extend(hash, values_[i]);
    }
    prefix_.push_back(hash);
  }
  const std::size_t stored = length / kStride;
  std::uint64_t hash = prefix_[stored];
  for (std::size_t i = stored * kStride; i < length; ++i) {
    hash = Extend(hash, values_[i]);
  }
  return hash;
}

bool MarkStack::HoldsBelow(std::size_t height, Run& run) {
  const std::size_t count = run.size();
  if (count > height || height > values_.size()) {
    return false;
  }
  run.UpdateHash();
  const std::uint64_t hash =
      SubtractMod(PrefixHash(height), MultiplyMod(PrefixHash(height - count), run.power_));
  if (hash != run.hash_) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (values_[height - 1 - i] != run.values_[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace bidquill
