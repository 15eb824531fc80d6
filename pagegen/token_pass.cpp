#include "pagegen/token_pass.h"

#include "pagegen/template.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

// How a pass runs in one left-to-right scan.
//
// The scan copies the text into an output buffer that never holds the token. Since the token
// ends with "%", a new occurrence can only appear when a "%" is appended; then the buffer ends
// with the token, and as all occurrences have the same length this is the leftmost one of the
// whole current text. Its bytes are dropped from the buffer and the replacement is pushed in
// front of the unread input, so that occurrences which start in the bytes already emitted, inside
// the replacement or across its end are all found, in leftmost order, as the scan goes on.
//
// A replacement stays on the stack until a read is attempted past its end. While pieces are
// stacked, a pass with a constant replacement watches for a repeat that proves it endless (see
// Push). For that it keeps a history of matcher states: one node per output position and
// version, each pointing to the node of the position before it. A node never changes (except
// that the oldest node gains a parent when the output first drops below it, see Rebase), so the
// node of a position taken at some moment keeps the states of all positions below it as they
// were then. A node is packed as parent index << 8 | state.

namespace bidquill {
namespace {

constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();
constexpr std::uint64_t kNoParent = (std::uint64_t{1} << 56) - 1;
constexpr std::size_t kMinCollect = std::size_t{1} << 16;

std::uint8_t StateOf(std::uint64_t node) {
  return static_cast<std::uint8_t>(node);
}

// memchr that also accepts an empty range given by null pointers.
const char* FindPercent(const char* from, const char* to) {
  return from == to ? nullptr : static_cast<const char*>(std::memchr(from, '%', to - from));
}

// Offset of the leftmost occurrence of `token` in `text` at or after `from`, or kNotFound. Every
// token begins with "%", so the search jumps from one "%" to the next.
std::size_t FindToken(std::string_view text, std::string_view token, std::size_t from) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* at = begin + from;
  while (static_cast<std::size_t>(end - at) >= token.size()) {
    at = FindPercent(at, end - token.size() + 1);
    if (at == nullptr) {
      return kNotFound;
    }
    if (std::memcmp(at, token.data(), token.size()) == 0) {
      return static_cast<std::size_t>(at - begin);
    }
    ++at;
  }
  return kNotFound;
}

}  // namespace

PassResult TokenPass::ReplaceEverywhere(std::string_view text, std::string_view token,
                                        std::string_view value, std::string& out) {
  const std::size_t first = FindToken(text, token, 0);
  if (first == kNotFound) {
    return PassResult::kUnchanged;
  }
  text_ = text;
  token_ = token;
  out_ = &out;
  // Each replacement takes away the token's two "%" and brings those of the value; with fewer
  // than two in the value the count of "%" falls every time, so the pass must end.
  const char* const valueEnd = value.data() + value.size();
  const char* const percent = FindPercent(value.data(), valueEnd);
  watch_ = percent != nullptr && FindPercent(percent + 1, valueEnd) != nullptr;
  return Run(first, [value] { return value; }) ? PassResult::kReplaced : PassResult::kEndless;
}

PassResult TokenPass::ReplaceInTurn(std::string_view text, std::string_view token,
                                    std::span<const std::string> values, std::size_t& used,
                                    std::string& out) {
  const std::size_t first = FindToken(text, token, 0);
  if (first == kNotFound) {
    return PassResult::kUnchanged;
  }
  text_ = text;
  token_ = token;
  out_ = &out;
  watch_ = false;
  Run(first, [&]() -> std::string_view {
    const std::size_t k = used++;
    return k < values.size() ? std::string_view(values[k]) : std::string_view();
  });
  return PassResult::kReplaced;
}

PassResult TokenPass::ReplaceOnce(std::string_view text, std::string_view token,
                                  std::string_view value, std::string& out, std::size_t maxOutput) {
  std::size_t at = FindToken(text, token, 0);
  if (at == kNotFound) {
    return PassResult::kUnchanged;
  }
  out.clear();
  std::size_t done = 0;
  for (; at != kNotFound; at = FindToken(text, token, done)) {
    out.append(text, done, at - done);
    if (out.size() + value.size() > maxOutput) {
      throw PageTooLargeError(maxOutput);
    }
    out.append(value);
    done = at + token.size();
  }
  out.append(text, done);
  return PassResult::kReplaced;
}

// Runs the pass, whose leftmost occurrence is at `first`; nextValue() gives the text for each
// replacement in turn. Returns false when the pass was found to be endless.
template <class NextValue>
bool TokenPass::Run(std::size_t first, NextValue nextValue) {
  assert(token_.size() >= 2 && token_.size() < 256 && token_.front() == '%' &&
         token_.back() == '%');
  stack_.clear();
  nodes_.clear();
  nodeAt_.clear();
  collectAt_ = kMinCollect;
  out_->clear();
  out_->reserve(text_.size() + text_.size() / 2 + 64);
  out_->append(text_.data(), first);
  const char* input = text_.data() + first + token_.size();
  const char* const inputEnd = text_.data() + text_.size();
  if (!Push(nextValue())) {
    return false;
  }
  for (;;) {
    const bool fromInput = stack_.empty();
    const char* const from = fromInput ? input : stack_.back().next;
    const char* const to = fromInput ? inputEnd : stack_.back().end;
    const char* const percent = FindPercent(from, to);
    const char* const stop = percent != nullptr ? percent + 1 : to;
    Append(from, stop);
    (fromInput ? input : stack_.back().next) = stop;
    if (percent == nullptr) {
      if (fromInput) {
        return true;
      }
      Pop();
    } else if (EndsWithToken()) {
      DropToken();
      if (!Push(nextValue())) {
        return false;
      }
    }
  }
}

std::uint64_t TokenPass::NewNode(std::uint64_t parent, std::uint8_t state) {
  nodes_.push_back(parent << 8 | state);
  return nodes_.size() - 1;
}

// The matcher state after the first `length` output bytes: the length of the longest end of them
// that is also a beginning of the token, shorter than the token. Such an end begins with the
// token's only leading "%", so it can only start at the last "%" of the final bytes.
std::uint8_t TokenPass::StateAt(std::size_t length) const {
  const std::string& out = *out_;
  const std::size_t window = std::min(length, token_.size() - 1);
  for (std::size_t back = 1; back <= window; ++back) {
    if (out[length - back] == '%') {
      return std::memcmp(out.data() + length - back, token_.data(), back) == 0
                 ? static_cast<std::uint8_t>(back)
                 : 0;
    }
  }
  return 0;
}

std::uint8_t TokenPass::NextState(std::uint8_t state, char c) const {
  if (c == '%') {
    return 1;
  }
  return state != 0 && token_[state] == c ? static_cast<std::uint8_t>(state + 1) : 0;
}

void TokenPass::Append(const char* from, const char* to) {
  if (out_->size() + static_cast<std::size_t>(to - from) > maxOutput_) {
    throw PageTooLargeError(maxOutput_);
  }
  out_->append(from, to);
  if (HistoryActive()) {
    for (const char* c = from; c != to; ++c) {
      const std::uint64_t last = nodeAt_.back();
      nodeAt_.push_back(NewNode(last, NextState(StateOf(nodes_[last]), *c)));
    }
    if (nodes_.size() >= collectAt_) {
      CollectHistory();
    }
  }
}

bool TokenPass::EndsWithToken() const {
  const std::string& out = *out_;
  return out.size() >= token_.size() &&
         std::memcmp(out.data() + out.size() - token_.size(), token_.data(), token_.size()) == 0;
}

void TokenPass::DropToken() {
  const std::size_t length = out_->size() - token_.size();
  if (HistoryActive()) {
    if (length < base_) {
      Rebase(length);
    }
    nodeAt_.resize(length - base_ + 1);
    stack_.back().lowest = std::min(stack_.back().lowest, length);
  }
  out_->resize(length);
}

// Extends the history down to `length` before the output drops below its oldest position. The
// bytes below that position have not changed since the oldest stacked piece was pushed, so they
// give the states every stacked piece saw there.
void TokenPass::Rebase(std::size_t length) {
  std::vector<std::uint64_t> below;
  below.reserve(base_ - length + nodeAt_.size());
  std::uint64_t parent = kNoParent;
  std::uint8_t state = StateAt(length);
  for (std::size_t position = length; position < base_; ++position) {
    parent = NewNode(parent, state);
    below.push_back(parent);
    state = NextState(state, (*out_)[position]);
  }
  assert(state == StateOf(nodes_[nodeAt_.front()]));
  nodes_[nodeAt_.front()] = parent << 8 | state;
  below.insert(below.end(), nodeAt_.begin(), nodeAt_.end());
  nodeAt_.swap(below);
  base_ = length;
}

// Drops the nodes no comparison can reach any more, so that the history stays proportional to
// what the stacked pieces still need: the current states from the lowest output length any piece
// has seen (below it nothing changed since the oldest push), and for each piece its recorded
// states down to where they meet the current ones.
void TokenPass::CollectHistory() {
  constexpr std::uint64_t kDropped = ~std::uint64_t{0};
  std::size_t newBase = out_->size();
  for (const Piece& piece : stack_) {
    newBase = std::min(newBase, piece.lowest);
  }
  std::vector<std::uint64_t> newIndex(nodes_.size(), kDropped);
  std::vector<std::uint64_t> kept;
  const auto keep = [&](std::uint64_t id) {
    newIndex[id] = kept.size();
    kept.push_back(id);
  };
  for (std::size_t i = newBase - base_; i < nodeAt_.size(); ++i) {
    keep(nodeAt_[i]);
  }
  for (const Piece& piece : stack_) {
    for (std::uint64_t id = piece.node; newIndex[id] == kDropped; id = nodes_[id] >> 8) {
      assert(nodes_[id] >> 8 != kNoParent);
      keep(id);
    }
  }
  for (std::uint64_t& id : kept) {
    const std::uint64_t parent = nodes_[id] >> 8;
    const std::uint64_t newParent =
        parent != kNoParent && newIndex[parent] != kDropped ? newIndex[parent] : kNoParent;
    id = newParent << 8 | StateOf(nodes_[id]);
  }
  nodes_.swap(kept);
  nodeAt_.erase(nodeAt_.begin(), nodeAt_.begin() + (newBase - base_));
  for (std::uint64_t& id : nodeAt_) {
    id = newIndex[id];
  }
  for (Piece& piece : stack_) {
    piece.node = newIndex[piece.node];
  }
  base_ = newBase;
  collectAt_ = 2 * nodes_.size() + kMinCollect;
}

// Pushes a replacement at the current output length q. Returns false when the pass is endless.
//
// A stacked piece E was pushed at output length p, with the matcher state s there; the output has
// since gone no lower than m. Until now the scan has read only E and pieces pushed after it, so
// everything it did since E's push depended only on E's text (the same for every replacement of
// this pass) and on the matcher states of positions m..p as they were at the push. If a new
// replacement is pushed at q >= p with state s again, and the states of positions q-(p-m)..q now
// equal those recorded ones, the scan will do exactly the same again from q, shifted by q-p, and
// push once more, forever.
bool TokenPass::Push(std::string_view value) {
  if (value.empty()) {
    return true;
  }
  const std::size_t q = out_->size();
  Piece piece{value.data(), value.data() + value.size(), q, q, q, 0};
  if (watch_) {
    if (stack_.empty()) {
      nodes_.clear();
      nodeAt_.assign(1, NewNode(kNoParent, StateAt(q)));
      base_ = q;
      collectAt_ = kMinCollect;
    } else {
      const std::uint64_t now = nodeAt_.back();
      std::size_t lowest = kNotFound;
      for (std::size_t i = stack_.size(); i-- > 0;) {
        const Piece& e = stack_[i];
        lowest = std::min(lowest, e.lowest);
        if (e.lowestPushed > q) {
          break;
        }
        if (e.pushedAt <= q && SameStates(e.node, now, e.pushedAt - lowest)) {
          return false;
        }
      }
      piece.lowestPushed = std::min(q, stack_.back().lowestPushed);
    }
    piece.node = nodeAt_.back();
  }
  stack_.push_back(piece);
  return true;
}

// Whether the nodes `a` and `b` and their `count` ancestors hold the same states.
bool TokenPass::SameStates(std::uint64_t a, std::uint64_t b, std::size_t count) const {
  for (std::size_t i = 0;; ++i) {
    if (a == b) {
      return true;
    }
    if (StateOf(nodes_[a]) != StateOf(nodes_[b])) {
      return false;
    }
    if (i == count) {
      return true;
    }
    a = nodes_[a] >> 8;
    b = nodes_[b] >> 8;
    assert(a != kNoParent && b != kNoParent);
  }
}

void TokenPass::Pop() {
  const std::size_t lowest = stack_.back().lowest;
  stack_.pop_back();
  if (!stack_.empty()) {
    stack_.back().lowest = std::min(stack_.back().lowest, lowest);
  } else if (watch_) {
    nodes_.clear();
    nodeAt_.clear();
    collectAt_ = kMinCollect;
  }
}

}  // namespace bidquill
