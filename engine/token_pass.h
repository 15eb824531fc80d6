#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/endless_pass_detector.h"
#include "engine/expansion_control.h"
#include "engine/page_origin.h"
#include "engine/page_size.h"

namespace bidquill {

enum class PassResult {
  kUnchanged,  // the token does not occur; `out` is left as it was
  kReplaced,   // `out` holds the result
  kEndless,    // the repeated search would never end; `out` holds nothing useful
};

// Where the bytes of a pass's text came from, when that is followed: the runs of the text the pass
// reads, the runs to fill for the text it writes, and the origin of the inserted values (for the
// values taken in turn, `link` is replaced by the number of the value); likewise the places where
// empty text was put in, those of the text read and those to fill for the text written, where
// each empty value the pass inserts adds one.
struct PassOrigins {
  const std::vector<OriginRun>& text;
  std::vector<OriginRun>& out;
  Origin value;
  const std::vector<EmptySpot>& textSpots;
  std::vector<EmptySpot>& outSpots;
};

// One token pass over one text: replaces the leftmost occurrence of `token`, again and again,
// until the token no longer occurs. The token is "%", a word without "%", and "%". The result is
// that of searching the whole text from its start after every replacement, found in one
// left-to-right scan whose work is proportional to the text plus the bytes the replacements
// insert. Every replacement is checked against the page size; a stop request is noticed within a
// few thousand steps of the scan. An object keeps its working memory from one call to the next.
class TokenPass {
 public:
  TokenPass(PageSize& pageSize, ExpansionControl& control);

  // Every occurrence is replaced by `value`. Returns kEndless when the search would never end
  // (for example because `value` holds the token).
  PassResult ReplaceEverywhere(std::string_view text, std::string_view token,
                               std::string_view value, std::string& out,
                               PassOrigins* origins = nullptr);

  // The k-th replacement uses values[k], and empty text once the values are used up. `used`
  // counts the values taken so far and is carried on, so that a text can be done in parts. Such
  // a pass always ends.
  PassResult ReplaceInTurn(std::string_view text, std::string_view token,
                           std::span<const std::string> values, std::size_t& used, std::string& out,
                           PassOrigins* origins = nullptr);

  // One left-to-right sweep: each occurrence in `text`, found without overlap, is replaced by
  // `value` once; the inserted text is not searched again.
  PassResult ReplaceOnce(std::string_view text, std::string_view token, std::string_view value,
                         std::string& out, PassOrigins* origins = nullptr);

 private:
  template <class Pieces>
  class Scanner;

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
  EndlessPassDetector detector_;
};

}  // namespace bidquill
