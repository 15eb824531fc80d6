#include "engine/token_pass.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/scan_pieces.h"
#include "engine/scan_policies.h"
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
//
// What the scan does besides are policies chosen when it is compiled (scan_policies.h): whether
// it follows origins and whether it watches for an endless pass. Only stop requests and progress
// are asked about while it runs, after every so much work.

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

// Each replacement takes away the token's two "%" and brings those of the value; with fewer than
// two in the value, the count of "%" falls every time and the pass must end.
bool MayNeverEnd(std::string_view value) {
  const std::size_t first = FindPercent(value, 0);
  return first != kNotFound && FindPercent(value, first + 1) != kNotFound;
}

}  // namespace

// One scan of a text; see the comment at the top.
template <class Pieces, class Origins, class Detection>
class Scanner {
  static_assert(ScanPieces<Pieces>);

 public:
  Scanner(TokenPass& pass, std::string_view text, std::string_view token, Pieces& pieces,
          Origins origins, Detection detection, std::string& out)
      : pass_(pass),
        text_(text),
        token_(token),
        pieces_(pieces),
        origins_(origins),
        detection_(detection),
        out_(out) {}

  PassResult Run() {
    out_.clear();
    detection_.Start();
    pass_.replacements_ = 0;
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
        } else {
          detection_.PercentKept(out_, out_.size() - 1, token_);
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
        origins_.Kept(text_.size(), out_.size());
        // The invariant the whole scan rests on.
        assert(FindToken(out_, token_, 0) == kNotFound);
        return PassResult::kReplaced;
      } else {
        detection_.Finished(pieces_.depth());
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
    origins_.Appended(pieces_, from, to, out_.size());
    out_.append(source.data() + from, count);
    if (pieces_.empty()) {
      read_ = to;
    } else {
      pieces_.Advance(count);
    }
    detection_.Appended(count);
    pass_.Spend(count + 1, read_, text_.size());
  }

  // Makes room for `count` more bytes: as usual, but never beyond the page size limit, which the
  // output cannot pass.
  void Grow(std::size_t count) {
    out_.reserve(std::min(std::max(out_.size() + count, 2 * out_.capacity()),
                          std::max(out_.size() + count, pass_.pageSize_.limit())));
  }

  // Tells the detector about the "%" in source[first, to), none of which completes the token;
  // each has at least the token's length of bytes of the same source before it.
  void KeepPercents(std::string_view source, std::size_t first, std::size_t to) {
    if constexpr (Detection::kWatches) {
      for (std::size_t at = first; at < to; at = FindPercent(source, at + 1)) {
        detection_.PercentKept(source, at, token_);
        pass_.Spend(kWorkPerMark, read_, text_.size());
      }
    }
  }

  // The output ends with the token: drops it and pushes the replacement. Returns true when the
  // pass is found to be endless.
  bool Replace() {
    assert(EndsWith(out_, token_));
    out_.resize(out_.size() - token_.size());
    origins_.Cut(out_.size());
    detection_.TokenDropped();
    const std::string_view value = pieces_.Next();
    pass_.pageSize_.Replace(token_.size(), value.size());
    ++pass_.replacements_;
    if (value.empty()) {
      origins_.EmptyInserted(pieces_, out_.size());
    }
    if (!pieces_.empty() && pieces_.TopOffset() == pieces_.TopText().size()) {
      pieces_.Pop();
    }
    if (!value.empty()) {
      pieces_.Push(value);
      if (detection_.Pushed(pieces_.depth())) {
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
  Origins origins_;
  Detection detection_;
  std::string& out_;
  std::size_t read_ = 0;
  std::size_t resumedAt_ = 0;
  OccurrenceCache textOccurrence_;
};

namespace {

// Runs a scan with the origins followed or not, as asked.
template <class Pieces, class Detection>
PassResult Scan(TokenPass& pass, std::string_view text, std::string_view token, Pieces& pieces,
                Detection detection, std::string& out, PassOrigins* origins) {
  if (origins != nullptr) {
    return Scanner(pass, text, token, pieces, FollowedOrigins(*origins), detection, out).Run();
  }
  return Scanner(pass, text, token, pieces, IgnoredOrigins(), detection, out).Run();
}

}  // namespace

TokenPass::TokenPass(PageSize& pageSize, ExpansionControl& control)
    : pageSize_(pageSize),
      control_(control),
      workUntilPoll_(control.wantsPolls() ? kWorkPerPoll
                                          : std::numeric_limits<std::size_t>::max()) {}

PassResult TokenPass::ReplaceEverywhere(std::string_view text, std::string_view token,
                                        std::string_view value, std::string& out,
                                        PassOrigins* origins) {
  replacements_ = 0;
  if (FindToken(text, token, 0) == kNotFound) {
    return PassResult::kUnchanged;
  }
  // A value holding the token leaves an occurrence behind at every replacement.
  if (FindToken(value, token, 0) != kNotFound) {
    return PassResult::kEndless;
  }
  ValuePieces pieces(value);
  if (MayNeverEnd(value)) {
    return Scan(*this, text, token, pieces, Watched(detector_), out, origins);
  }
  return Scan(*this, text, token, pieces, Unwatched(), out, origins);
}

PassResult TokenPass::ReplaceInTurn(std::string_view text, std::string_view token,
                                    std::span<const std::string> values, std::size_t& taken,
                                    std::string& out, PassOrigins* origins) {
  replacements_ = 0;
  if (FindToken(text, token, 0) == kNotFound) {
    return PassResult::kUnchanged;
  }
  ListPieces pieces(values, taken);
  return Scan(*this, text, token, pieces, Unwatched(), out, origins);
}

PassResult TokenPass::ReplaceOnce(std::string_view text, std::string_view token,
                                  std::string_view value, std::string& out, PassOrigins* origins) {
  replacements_ = 0;
  if (FindToken(text, token, 0) == kNotFound) {
    return PassResult::kUnchanged;
  }
  if (origins != nullptr) {
    SweepOnce(text, token, value, out, FollowedOrigins(*origins));
  } else {
    SweepOnce(text, token, value, out, IgnoredOrigins());
  }
  return PassResult::kReplaced;
}

template <class Origins>
void TokenPass::SweepOnce(std::string_view text, std::string_view token, std::string_view value,
                          std::string& out, Origins origins) {
  out.clear();
  const auto copy = [&](std::size_t from, std::size_t to) {
    origins.TextCopied(from, to, out.size());
    origins.Kept(to, out.size() + (to - from));
    out.append(text, from, to - from);
  };
  std::size_t done = 0;
  for (std::size_t at = FindToken(text, token, 0); at != kNotFound;
       at = FindToken(text, token, done)) {
    pageSize_.Replace(token.size(), value.size());
    ++replacements_;
    copy(done, at);
    origins.Dropped(at + token.size());
    origins.ValueInserted(value.size(), out.size());
    out.append(value);
    Spend(at - done + value.size() + 1, at, text.size());
    done = at + token.size();
  }
  copy(done, text.size());
}

void TokenPass::Poll(std::size_t read, std::size_t size) {
  workUntilPoll_ = kWorkPerPoll;
  control_.Poll(read, size);
}

}  // namespace bidquill
