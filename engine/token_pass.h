#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/endless_pass_detector.h"
#include "engine/expansion_control.h"
#include "engine/origin_runs.h"
#include "engine/page_size.h"

namespace bidquill {

enum class PassResult {
  kUnchanged,  // the token does not occur; `out` is left as it was
  kReplaced,   // `out` holds the result
  kEndless,    // the repeated search would never end; `out` holds nothing useful
};

// One token pass over one text: replaces the leftmost occurrence of `token`, again and again,
// until the token no longer occurs. The token is "%", a word without "%", and "%". The result is
// that of searching the whole text from its start after every replacement, found in one
// left-to-right scan whose work is proportional to the text plus the bytes the replacements
// insert. Every replacement is checked against the page size; a stop request is noticed within a
// few thousand steps of the scan. Where `origins` is given, the origins of the text written are
// followed. An object keeps its working memory from one call to the next.
class TokenPass {
 public:
  TokenPass(PageSize& pageSize, ExpansionControl& control);

  // Every occurrence is replaced by `value`. Returns kEndless when the search would never end
  // (for example because `value` holds the token).
  PassResult ReplaceEverywhere(std::string_view text, std::string_view token,
                               std::string_view value, std::string& out,
                               PassOrigins* origins = nullptr);

  // The k-th replacement uses values[k], and empty text once the values are used up. `taken`
  // counts the values handed out so far and is carried on, so that a text can be done in parts.
  // Such a pass always ends.
  PassResult ReplaceInTurn(std::string_view text, std::string_view token,
                           std::span<const std::string> values, std::size_t& taken,
                           std::string& out, PassOrigins* origins = nullptr);

  // One left-to-right sweep: each occurrence in `text`, found without overlap, is replaced by
  // `value` once; the inserted text is not searched again.
  PassResult ReplaceOnce(std::string_view text, std::string_view token, std::string_view value,
                         std::string& out, PassOrigins* origins = nullptr);

  // The number of replacements the last call made (up to where an endless pass was recognised).
  std::size_t replacements() const { return replacements_; }

 private:
  template <class Pieces, class Origins, class Detection>
  friend class Scanner;

  template <class Origins>
  void SweepOnce(std::string_view text, std::string_view token, std::string_view value,
                 std::string& out, Origins origins);

  // Polls the control, with how far the scan has read, after every so much work.
  void Spend(std::size_t work, std::size_t read, std::size_t size) {
    if (work < workUntilPoll_) {
      workUntilPoll_ -= work;
    } else {
      Poll(read, size);
    }
  }
  void Poll(std::size_t read, std::size_t size);

  PageSize& pageSize_;
  ExpansionControl& control_;
  std::size_t workUntilPoll_;
  std::size_t replacements_ = 0;
  EndlessPassDetector detector_;
};

}  // namespace bidquill
