#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bidquill {

enum class PassResult {
  kUnchanged,  // the token does not occur; `out` is left untouched
  kReplaced,   // `out` holds the result
  kEndless,    // the repeated search would never end; `out` holds nothing useful
};

// One token pass: replaces the leftmost occurrence of `token` in the text, again and again, until
// the token no longer occurs. The token must begin and end with "%" and hold no other "%". The
// result is the same as searching the whole text from its start after every replacement, but the
// work is proportional to the text size plus the inserted bytes. An object keeps its working
// memory from one call to the next.
class TokenPass {
 public:
  // Every pass stops with PageTooLargeError once its result would grow past maxOutput bytes.
  explicit TokenPass(std::size_t maxOutput) : maxOutput_(maxOutput) {}

  // Every occurrence is replaced by `value`. Returns kEndless, without a result, when the search
  // would never end (for example because `value` holds the token itself).
  PassResult ReplaceEverywhere(std::string_view text, std::string_view token,
                               std::string_view value, std::string& out);

  // The k-th replacement uses values[k], and empty text once the values are used up. `used`
  // counts the values taken so far and is carried on, so that a text can be done in parts. Such
  // a pass always ends.
  PassResult ReplaceInTurn(std::string_view text, std::string_view token,
                           std::span<const std::string> values, std::size_t& used,
                           std::string& out);

  // One left-to-right pass: each occurrence in `text`, found without overlap, is replaced by
  // `value` once; the inserted text is not searched again.
  static PassResult ReplaceOnce(std::string_view text, std::string_view token,
                                std::string_view value, std::string& out, std::size_t maxOutput);

 private:
  // A replacement pushed in front of the unread input.
  struct Piece {
    const char* next;
    const char* end;
    // Used only while watching for an endless pass:
    std::size_t pushedAt;      // output length right after the token was dropped
    std::size_t lowest;        // lowest output length since the push while this piece was on
                               // top; folded into the piece below when this one is popped
    std::size_t lowestPushed;  // least pushedAt of this piece and all below it
    std::uint64_t node;        // matcher state history at pushedAt
  };

  template <class NextValue>
  bool Run(std::size_t first, NextValue nextValue);
  std::uint8_t StateAt(std::size_t length) const;
  std::uint8_t NextState(std::uint8_t state, char c) const;
  bool HistoryActive() const { return watch_ && !stack_.empty(); }
  void Append(const char* from, const char* to);
  bool EndsWithToken() const;
  void DropToken();
  void Rebase(std::size_t length);
  void CollectHistory();
  bool Push(std::string_view value);
  bool SameStates(std::uint64_t a, std::uint64_t b, std::size_t count) const;
  void Pop();
  std::uint64_t NewNode(std::uint64_t parent, std::uint8_t state);

  std::size_t maxOutput_;
  std::string_view text_;
  std::string_view token_;
  bool watch_ = false;
  std::string* out_ = nullptr;
  std::vector<Piece> stack_;
  std::vector<std::uint64_t> nodes_;   // the matcher state history, see token_pass.cpp
  std::vector<std::uint64_t> nodeAt_;  // node of each output position from base_ on
  std::size_t base_ = 0;
  std::size_t collectAt_ = 0;
};

}  // namespace bidquill
