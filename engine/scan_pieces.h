#pragma once

// The stacks of replacements a token pass reads before the rest of its text (see token_pass.cpp):
// what the scan asks of such a stack, and the two kinds the passes use.

#include <algorithm>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/page_origin.h"
#include "engine/token_search.h"

namespace bidquill {

// A stack of pieces, each a replacement the scan pushed in front of its unread input and reads
// from where it left off. Only the top piece is read; Next() gives the value of the next
// replacement, which the scan then pushes unless it is empty.
template <class P>
concept ScanPieces = requires(P& pieces, const P& view, std::string_view text, std::size_t count,
                              Origin values) {
  { view.empty() } -> std::same_as<bool>;
  // The number of pieces on the stack.
  { view.depth() } -> std::same_as<std::size_t>;
  // The whole text of the top piece, and where reading resumes in it.
  { view.TopText() } -> std::same_as<std::string_view>;
  { view.TopOffset() } -> std::same_as<std::size_t>;
  // The first occurrence of a token (text) in the top piece at or after an offset that ends
  // within a reach (the two counts), or tokens::kNotFound.
  { pieces.TopOccurrence(text, count, count) } -> std::same_as<std::size_t>;
  // Where the bytes of the top piece, and of the value Next() gave last, came from, given
  // where the values come from.
  { view.TopOrigin(values) } -> std::same_as<Origin>;
  { view.LastOrigin(values) } -> std::same_as<Origin>;
  { pieces.Next() } -> std::same_as<std::string_view>;
  // Pushes the value Next() gave last.
  pieces.Push(text);
  // The top piece was read `count` bytes further.
  pieces.Advance(count);
  pieces.Pop();
};

// Where a text holds a token, found a stretch at a time: the first occurrence at or after a
// point that ends within a reach, searching no byte twice as long as the point and the reach only
// move forward.
class OccurrenceCache {
 public:
  OccurrenceCache() = default;
  // A cache that knows no occurrence starts before `clearTo`.
  explicit OccurrenceCache(std::size_t clearTo) : clearTo_(clearTo) {}

  std::size_t Find(std::string_view text, std::string_view token, std::size_t from,
                   std::size_t reach) {
    const std::size_t start = std::max(from, clearTo_);
    if (reach < token.size() || start > reach - token.size()) {
      return tokens::kNotFound;
    }
    // An occurrence ending within the reach starts no later than reach - token.size().
    const std::size_t found = tokens::FindToken(text.substr(0, reach), token, start);
    clearTo_ = found != tokens::kNotFound ? found : reach - token.size() + 1;
    return found;
  }

  // No occurrence starts before this (an occurrence found last starts here).
  std::size_t clearTo() const { return clearTo_; }

 private:
  std::size_t clearTo_ = 0;
};

// The stacked pieces of a pass whose replacements all hold the same value: only where reading
// resumes in the value differs from one piece to another. The top piece, the one being read, is
// kept apart; the pieces below it were left when a replacement was pushed, and those left while
// eating back into older output tend to stop at the same place, so equal neighbours are kept as
// one run.
class ValuePieces {
 public:
  explicit ValuePieces(std::string_view value) : value_(value) {}

  bool empty() const { return depth_ == 0; }
  std::size_t depth() const { return depth_; }
  std::string_view TopText() const { return value_; }
  std::size_t TopOffset() const { return top_; }
  // The value never holds the token: such a pass is endless and never scanned.
  std::size_t TopOccurrence(std::string_view, std::size_t, std::size_t) const {
    return tokens::kNotFound;
  }
  Origin TopOrigin(Origin values) const { return values; }
  Origin LastOrigin(Origin values) const { return values; }
  std::string_view Next() const { return value_; }

  void Push(std::string_view) {
    if (depth_++ != 0) {
      Leave(top_);
    }
    top_ = 0;
  }

  void Advance(std::size_t count) { top_ += static_cast<std::uint32_t>(count); }

  void Pop() {
    assert(depth_ > 0);
    if (--depth_ != 0) {
      Run& below = left_.back();
      top_ = below.offset;
      if (--below.count == 0) {
        left_.pop_back();
      }
    }
  }

 private:
  // Offsets fit in 32 bits: a value longer than the page size limit is never pushed.
  struct Run {
    std::uint32_t offset;
    std::uint32_t count;
  };

  void Leave(std::uint32_t offset) {
    if (!left_.empty() && left_.back().offset == offset) {
      ++left_.back().count;
    } else {
      left_.push_back({offset, 1});
    }
  }

  std::string_view value_;
  std::uint32_t top_ = 0;
  std::vector<Run> left_;  // the pieces below the top one, bottom first
  std::size_t depth_ = 0;
};

// The stacked pieces of the picture pass: each replacement takes the next value of a list, so
// the pieces on the stack hold values of rising numbers. The top piece is kept apart. A piece
// below it needs only its value's number and where it was left: whatever its search for the
// token found lies before that place, as the scan reads on to any occurrence it finds. Such
// neighbours, numbered one after the other and left at the same place, are kept as one run of 12
// bytes: a template "%picture%" with links that each hold "%picture%" and a byte more leaves one
// piece per link on the stack, all alike, so one run.
class ListPieces {
 public:
  // `taken` counts the values handed out so far and is carried on, so that a text can be done in
  // parts.
  ListPieces(std::span<const std::string> values, std::size_t& taken)
      : values_(values), taken_(taken) {}

  bool empty() const { return depth_ == 0; }
  std::size_t depth() const { return depth_; }
  std::string_view TopText() const { return values_[top_.value]; }
  std::size_t TopOffset() const { return top_.offset; }
  std::size_t TopOccurrence(std::string_view token, std::size_t from, std::size_t reach) {
    return top_.occurrence.Find(TopText(), token, from, reach);
  }

  // The values' origin, and which value it is.
  Origin TopOrigin(Origin values) const { return {values.source, top_.value}; }
  Origin LastOrigin(Origin values) const { return {values.source, taken_ - 1}; }

  // The next value, or empty text once the list is used up.
  std::string_view Next() {
    const std::size_t k = taken_++;
    return k < values_.size() ? std::string_view(values_[k]) : std::string_view();
  }

  // Pushes the value Next() gave last; only values of the list are pushed, and a list of 2^32
  // texts or more does not fit in memory.
  void Push(std::string_view) {
    assert(taken_ - 1 < values_.size());
    if (depth_++ != 0) {
      Leave();
    }
    top_ = {static_cast<std::uint32_t>(taken_ - 1), 0, {}};
  }

  void Advance(std::size_t count) { top_.offset += static_cast<std::uint32_t>(count); }

  void Pop() {
    assert(depth_ > 0);
    if (--depth_ != 0) {
      Run& below = left_.back();
      top_ = {below.first + below.count - 1, below.offset, OccurrenceCache(below.offset)};
      if (--below.count == 0) {
        left_.pop_back();
      }
    }
  }

 private:
  struct Piece {
    std::uint32_t value;  // its number in the list
    std::uint32_t offset;
    OccurrenceCache occurrence;
  };

  // `count` pieces holding the values numbered first, first + 1, ..., all left at `offset`.
  struct Run {
    std::uint32_t first;
    std::uint32_t count;
    std::uint32_t offset;
  };

  // The top piece goes below a new one. Its offsets fit in 32 bits: a value longer than the page
  // size limit is never pushed.
  void Leave() {
    assert(top_.occurrence.clearTo() <= top_.offset);
    if (!left_.empty()) {
      Run& last = left_.back();
      if (last.first + last.count == top_.value && last.offset == top_.offset) {
        ++last.count;
        return;
      }
    }
    left_.push_back({top_.value, 1, top_.offset});
  }

  std::span<const std::string> values_;
  std::size_t& taken_;
  Piece top_{};
  std::vector<Run> left_;  // the pieces below the top one, bottom first
  std::size_t depth_ = 0;
};

static_assert(ScanPieces<ValuePieces> && ScanPieces<ListPieces>);

}  // namespace bidquill
