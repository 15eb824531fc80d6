#include "engine/token_pass.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/origin_runs.h"
#include "engine/token_search.h"

// How a pass runs in one left-to-right scan.
//
// The scan copies the text into an output that never holds the token. Since the token ends with
// "%", a new occurrence can only appear when a "%" is appended; then the output ends with the
// token, and as all occurrences have the same length this is the leftmost one of the whole
// current text. Its bytes are dropped from the output and the replacement is pushed in front of
// the unread input, so that occurrences which start in the bytes already output, inside the
// replacement or across its end are all found, in leftmost order, as the scan goes on. At every
// moment the output, the unread parts of the stacked pieces and the unread input make up the
// text the literal procedure holds at that step.
//
// Where a "%" can complete the token. The scan reads from one source at a time: the input, or
// the piece on top of the stack. Call the place where it last started (or went back to) reading
// that source the resume point. A "%" less than the token's length after it may complete the
// token with bytes output before, so each such "%" is checked on its own. Any later "%" has the
// token's length of bytes from the same source before it, so it completes the token exactly
// where the source itself holds the token. The scan therefore copies in one go from the end of
// that first stretch up to the source's first occurrence of the token after the resume point (or
// to the source's end). A value that holds its own token is never scanned (the pass is endless),
// so a pass with one value only ever looks for occurrences in the input.
//
// A piece stays on the stack until a read past its end is attempted, except when its last byte
// completes the token: then the replacement takes its place (it holds nothing more to read).

namespace bidquill {
namespace {

using tokens::EndsWith;
using tokens::FindPercent;
using tokens::FindToken;
using tokens::kNotFound;

// The scan polls the control after this much work, counted in bytes copied, with every "%" the
// detector is told of counting as kWorkPerMark.
constexpr std::size_t kWorkPerPoll = std::size_t{1} << 18;
constexpr std::size_t kWorkPerMark = 16;
// The most the scan copies in one step.
constexpr std::size_t kStretch = std::size_t{1} << 20;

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
  // The value never holds the token (see ReplaceEverywhere).
  std::size_t TopOccurrence(std::string_view, std::size_t, std::size_t) const { return kNotFound; }
  // Where the top piece's bytes came from, given where the values come from.
  Origin TopOrigin(Origin values) const { return values; }
  // Where the value Next() gave last came from.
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

// Where a text holds a token, found a stretch at a time: the first occurrence at or after a
// point that ends within a reach, searching no byte twice as long as the point and the reach
// only move forward.
class OccurrenceCache {
 public:
  std::size_t Find(std::string_view text, std::string_view token, std::size_t from,
                   std::size_t reach) {
    if (found_ != kNotFound && found_ < from) {
      found_ = kNotFound;
    }
    if (found_ == kNotFound && reach >= token.size()) {
      // An occurrence ending within the reach starts no later than reach - token.size().
      const std::size_t lastStart = reach - token.size();
      const std::size_t start = std::max(from, searchedTo_);
      if (start <= lastStart) {
        found_ = FindToken(text.substr(0, reach), token, start);
        searchedTo_ = found_ != kNotFound ? found_ + 1 : lastStart + 1;
      }
    }
    return found_ != kNotFound && found_ + token.size() <= reach ? found_ : kNotFound;
  }

 private:
  std::size_t searchedTo_ = 0;  // every start before this has been looked at
  std::size_t found_ = kNotFound;
};

// The stacked pieces of the picture pass: each replacement takes the next value of a list.
class ListPieces {
 public:
  ListPieces(std::span<const std::string> values, std::size_t& used)
      : values_(values), used_(used) {}

  bool empty() const { return stack_.empty(); }
  std::size_t depth() const { return stack_.size(); }
  std::string_view TopText() const { return stack_.back().text; }
  std::size_t TopOffset() const { return stack_.back().offset; }
  std::size_t TopOccurrence(std::string_view token, std::size_t from, std::size_t reach) {
    return stack_.back().occurrence.Find(stack_.back().text, token, from, reach);
  }

  // Where the top piece's bytes came from: the values' origin, and which value it is.
  Origin TopOrigin(Origin values) const { return {values.source, stack_.back().value}; }
  Origin LastOrigin(Origin values) const { return {values.source, used_ - 1}; }

  std::string_view Next() {
    const std::size_t k = used_++;
    return k < values_.size() ? std::string_view(values_[k]) : std::string_view();
  }

  // Pushes the value Next() gave last.
  void Push(std::string_view value) { stack_.push_back({value, used_ - 1, 0, {}}); }
  void Advance(std::size_t count) { stack_.back().offset += count; }
  void Pop() { stack_.pop_back(); }

 private:
  struct Piece {
    std::string_view text;
    std::size_t value;  // its number in the list
    std::size_t offset;
    OccurrenceCache occurrence;
  };

  std::span<const std::string> values_;
  std::size_t& used_;
  std::vector<Piece> stack_;
};

// The matcher state at the end of text[0, length): how many bytes of the token's beginning it
// ends with, fewer than the whole token. Such an ending starts with the token's only leading
// "%", so it can only start at the last "%" of the final bytes.
std::uint8_t StateAt(std::string_view text, std::size_t length, std::string_view token) {
  const std::size_t window = std::min(length, token.size() - 1);
  for (std::size_t back = 1; back <= window; ++back) {
    if (text[length - back] == '%') {
      return tokens::SameBytes(text.data() + length - back, token.data(), back)
                 ? static_cast<std::uint8_t>(back)
                 : 0;
    }
  }
  return 0;
}

// Each replacement takes away the token's two "%" and brings those of the value; with fewer than
// two in the value, the count of "%" falls every time and the pass must end.
bool MayNeverEnd(std::string_view value) {
  const std::size_t first = FindPercent(value, 0);
  return first != kNotFound && FindPercent(value, first + 1) != kNotFound;
}

}  // namespace

// One scan of a text; see the comment at the top.
template <class Pieces>
class TokenPass::Scanner {
 public:
  Scanner(TokenPass& pass, std::string_view text, std::string_view token, Pieces& pieces,
          EndlessPassDetector* detector, std::string& out, PassOrigins* origins)
      : pass_(pass),
        text_(text),
        token_(token),
        pieces_(pieces),
        detector_(detector),
        out_(out),
        origins_(origins) {
    if (origins_ != nullptr) {
      spots_.emplace(origins_->textSpots, origins_->outSpots);
    }
  }

  PassResult Run() {
    out_.clear();
    if (detector_ != nullptr) {
      detector_->Start();
    }
    if (origins_ != nullptr) {
      origins_->out.clear();
      origins_->outSpots.clear();
    }
    for (;;) {
      const bool fromText = pieces_.empty();
      const std::string_view source = fromText ? text_ : pieces_.TopText();
      const std::size_t at = fromText ? read_ : pieces_.TopOffset();
      const std::size_t percent = FindPercent(source, at);
      if (percent != kNotFound && percent < resumedAt_ + token_.size() - 1) {
        Append(source, at, percent + 1);
        if (EndsWith(out_, token_)) {
          if (Replace()) {
            return PassResult::kEndless;
          }
        } else if (detector_ != nullptr) {
          detector_->PercentKept(StateAt(out_, out_.size() - 1, token_));
        }
        continue;
      }
      // A stretch at a time, so that a stop request is noticed soon.
      const std::size_t reach = std::min(source.size(), at + kStretch);
      const std::size_t occurrence = fromText
                                         ? textOccurrence_.Find(text_, token_, resumedAt_, reach)
                                         : pieces_.TopOccurrence(token_, resumedAt_, reach);
      const std::size_t end = occurrence == kNotFound ? reach : occurrence + token_.size();
      KeepPercents(source, percent, occurrence == kNotFound ? end : end - 1);
      Append(source, at, end);
      if (occurrence != kNotFound) {
        if (Replace()) {
          return PassResult::kEndless;
        }
      } else if (end < source.size()) {
        continue;
      } else if (fromText) {
        if (spots_) {
          spots_->Keep(text_.size(), out_.size());
        }
        return PassResult::kReplaced;
      } else {
        if (detector_ != nullptr) {
          detector_->ReplacementFinished(pieces_.depth());
        }
        pieces_.Pop();
        resumedAt_ = CurrentOffset();
      }
    }
  }

 private:
  std::size_t CurrentOffset() const { return pieces_.empty() ? read_ : pieces_.TopOffset(); }

  void Append(std::string_view source, std::size_t from, std::size_t to) {
    const std::size_t count = to - from;
    if (out_.size() + count > out_.capacity()) {
      Grow(count);
    }
    if (origins_ != nullptr) {
      FollowOrigins(from, to);
    }
    out_.append(source.data() + from, count);
    if (pieces_.empty()) {
      read_ = to;
    } else {
      pieces_.Advance(count);
    }
    if (detector_ != nullptr) {
      detector_->BytesAppended(count);
    }
    pass_.Spend(count + 1, read_, text_.size());
  }

  // Makes room for `count` more bytes: as usual, but never beyond the page size limit, which the
  // output cannot pass.
  void Grow(std::size_t count) {
    out_.reserve(std::min(std::max(out_.size() + count, 2 * out_.capacity()),
                          std::max(out_.size() + count, pass_.pageSize_.limit())));
  }

  // The bytes source[from, to) are about to be appended: adds their origins.
  void FollowOrigins(std::size_t from, std::size_t to) {
    if (from == to) {
      return;
    }
    if (pieces_.empty()) {
      AddRuns(origins_->out, out_.size(), origins_->text, from, to);
      spots_->Copy(from, to, out_.size());
    } else {
      AddRun(origins_->out, out_.size(), pieces_.TopOrigin(origins_->value));
    }
  }

  // Tells the detector about the "%" in source[first, to), none of which completes the token;
  // each has at least the token's length of bytes of the same source before it.
  void KeepPercents(std::string_view source, std::size_t first, std::size_t to) {
    if (detector_ == nullptr) {
      return;
    }
    for (std::size_t at = first; at < to; at = FindPercent(source, at + 1)) {
      detector_->PercentKept(StateAt(source, at, token_));
      pass_.Spend(kWorkPerMark, read_, text_.size());
    }
  }

  // The output ends with the token: drops it and pushes the replacement. Returns true when the
  // pass is found to be endless.
  bool Replace() {
    out_.resize(out_.size() - token_.size());
    if (origins_ != nullptr) {
      CutRuns(origins_->out, out_.size());
      // Spots inside the token's bytes go with them.
      std::vector<EmptySpot>& spots = origins_->outSpots;
      while (!spots.empty() && spots.back().at > out_.size()) {
        spots.pop_back();
      }
    }
    if (detector_ != nullptr) {
      detector_->TokenDropped();
    }
    const std::string_view value = pieces_.Next();
    pass_.pageSize_.Replace(token_.size(), value.size());
    if (origins_ != nullptr && value.empty()) {
      origins_->outSpots.push_back({out_.size(), pieces_.LastOrigin(origins_->value)});
    }
    if (!pieces_.empty() && pieces_.TopOffset() == pieces_.TopText().size()) {
      pieces_.Pop();
    }
    if (!value.empty()) {
      pieces_.Push(value);
      if (detector_ != nullptr && detector_->ReplacementPushed(pieces_.depth())) {
        return true;
      }
    }
    resumedAt_ = CurrentOffset();
    return false;
  }

  TokenPass& pass_;
  std::string_view text_;
  std::string_view token_;
  Pieces& pieces_;
  EndlessPassDetector* detector_;
  std::string& out_;
  PassOrigins* origins_;
  std::optional<SpotCarrier> spots_;  // carries the input's spots, when origins are followed
  std::size_t read_ = 0;
  std::size_t resumedAt_ = 0;
  OccurrenceCache textOccurrence_;
};

TokenPass::TokenPass(PageSize& pageSize, ExpansionControl& control)
    : pageSize_(pageSize),
      control_(control),
      workUntilPoll_(control.listened() ? kWorkPerPoll : std::numeric_limits<std::size_t>::max()) {}

PassResult TokenPass::ReplaceEverywhere(std::string_view text, std::string_view token,
                                        std::string_view value, std::string& out,
                                        PassOrigins* origins) {
  if (FindToken(text, token, 0) == kNotFound) {
    return PassResult::kUnchanged;
  }
  // A value holding the token leaves an occurrence behind at every replacement.
  if (FindToken(value, token, 0) != kNotFound) {
    return PassResult::kEndless;
  }
  ValuePieces pieces(value);
  EndlessPassDetector* const detector = MayNeverEnd(value) ? &detector_ : nullptr;
  return Scanner<ValuePieces>(*this, text, token, pieces, detector, out, origins).Run();
}

PassResult TokenPass::ReplaceInTurn(std::string_view text, std::string_view token,
                                    std::span<const std::string> values, std::size_t& used,
                                    std::string& out, PassOrigins* origins) {
  if (FindToken(text, token, 0) == kNotFound) {
    return PassResult::kUnchanged;
  }
  ListPieces pieces(values, used);
  return Scanner<ListPieces>(*this, text, token, pieces, nullptr, out, origins).Run();
}

PassResult TokenPass::ReplaceOnce(std::string_view text, std::string_view token,
                                  std::string_view value, std::string& out, PassOrigins* origins) {
  std::size_t at = FindToken(text, token, 0);
  if (at == kNotFound) {
    return PassResult::kUnchanged;
  }
  out.clear();
  std::optional<SpotCarrier> spots;
  if (origins != nullptr) {
    origins->out.clear();
    origins->outSpots.clear();
    spots.emplace(origins->textSpots, origins->outSpots);
  }
  const auto copy = [&](std::size_t from, std::size_t to) {
    if (origins != nullptr) {
      AddRuns(origins->out, out.size(), origins->text, from, to);
      spots->Copy(from, to, out.size());
      spots->Keep(to, out.size() + (to - from));
    }
    out.append(text, from, to - from);
  };
  std::size_t done = 0;
  for (; at != kNotFound; at = FindToken(text, token, done)) {
    pageSize_.Replace(token.size(), value.size());
    copy(done, at);
    if (origins != nullptr) {
      spots->Drop(at + token.size());
      if (value.empty()) {
        origins->outSpots.push_back({out.size(), origins->value});
      } else {
        AddRun(origins->out, out.size(), origins->value);
      }
    }
    out.append(value);
    Spend(at - done + value.size() + 1, at, text.size());
    done = at + token.size();
  }
  copy(done, text.size());
  return PassResult::kReplaced;
}

void TokenPass::Poll(std::size_t read, std::size_t size) {
  workUntilPoll_ = kWorkPerPoll;
  control_.Poll(read, size);
}

}  // namespace bidquill
