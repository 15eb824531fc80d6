#pragma once

// What a token pass's scan does besides copying and replacing (see token_pass.cpp), chosen when
// the scan is compiled, so that a scan that does none of it spends no time asking: following
// where the bytes of its output came from, and watching for a pass that would never end.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/endless_pass_detector.h"
#include "engine/origin_runs.h"
#include "engine/page_origin.h"
#include "engine/scan_pieces.h"
#include "engine/token_search.h"

namespace bidquill {

// Origins and empty spots not followed.
class IgnoredOrigins {
 public:
  template <ScanPieces P>
  void Appended(const P&, std::size_t, std::size_t, std::size_t) {}
  void Cut(std::size_t) {}
  template <ScanPieces P>
  void EmptyInserted(const P&, std::size_t) {}
  void TextCopied(std::size_t, std::size_t, std::size_t) {}
  void ValueInserted(std::size_t, std::size_t) {}
  void Kept(std::size_t, std::size_t) {}
  void Dropped(std::size_t) {}
};

// Origins and empty spots followed from the text a pass reads into the text it writes (see
// PassOrigins).
class FollowedOrigins {
 public:
  explicit FollowedOrigins(PassOrigins& origins)
      : origins_(origins), spots_(origins.textSpots, origins.outSpots) {
    origins_.out.clear();
    origins_.outSpots.clear();
  }

  // The bytes [from, to) of the source the scan reads, the text itself when no piece is on the
  // stack and else the top piece, were appended to the output at `at`.
  template <ScanPieces P>
  void Appended(const P& pieces, std::size_t from, std::size_t to, std::size_t at) {
    if (from == to) {
      return;
    }
    if (pieces.empty()) {
      TextCopied(from, to, at);
    } else {
      AddRun(origins_.out, at, pieces.TopOrigin(origins_.value));
    }
  }

  // The output was cut back to `length` bytes, dropping a token: the spots inside its bytes go
  // with them.
  void Cut(std::size_t length) {
    CutRuns(origins_.out, length);
    std::vector<EmptySpot>& spots = origins_.outSpots;
    while (!spots.empty() && spots.back().at > length) {
      spots.pop_back();
    }
  }

  // The value Next() gave last is empty and was put in at `at`.
  template <ScanPieces P>
  void EmptyInserted(const P& pieces, std::size_t at) {
    origins_.outSpots.push_back({at, pieces.LastOrigin(origins_.value)});
  }

  // The bytes [from, to) of the text were copied to the output at `at`.
  void TextCopied(std::size_t from, std::size_t to, std::size_t at) {
    AddRuns(origins_.out, at, origins_.text, from, to);
    spots_.Copy(from, to, at);
  }

  // The value, `size` bytes, was put in at `at` for a token of the text.
  void ValueInserted(std::size_t size, std::size_t at) {
    if (size == 0) {
      origins_.outSpots.push_back({at, origins_.value});
    } else {
      AddRun(origins_.out, at, origins_.value);
    }
  }

  // The spots of the text still to carry that lie at or before `offset` go to `at`.
  void Kept(std::size_t offset, std::size_t at) { spots_.Keep(offset, at); }
  // The spots of the text still to carry that lie before `to` are dropped.
  void Dropped(std::size_t to) { spots_.Drop(to); }

 private:
  PassOrigins& origins_;
  SpotCarrier spots_;
};

// The matcher state at the end of text[0, length): how many bytes of the token's beginning it
// ends with, fewer than the whole token. Such an ending starts with the token's only leading
// "%", so it can only start at the last "%" of the final bytes.
inline std::uint8_t MatchedAtEnd(std::string_view text, std::size_t length,
                                 std::string_view token) {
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

// A pass that cannot be endless: nothing watched.
class Unwatched {
 public:
  static constexpr bool kWatches = false;

  void Start() {}
  void Appended(std::size_t) {}
  void PercentKept(std::string_view, std::size_t, std::string_view) {}
  void TokenDropped() {}
  bool Pushed(std::size_t) { return false; }
  void Finished(std::size_t) {}
};

// A pass that may be endless: the scan's events go to the detector (see its header).
class Watched {
 public:
  static constexpr bool kWatches = true;

  explicit Watched(EndlessPassDetector& detector) : detector_(detector) {}

  void Start() { detector_.Start(); }
  void Appended(std::size_t count) { detector_.BytesAppended(count); }
  // The byte at `at` of `text` is a "%" that does not complete the token.
  void PercentKept(std::string_view text, std::size_t at, std::string_view token) {
    detector_.PercentKept(MatchedAtEnd(text, at, token));
  }
  void TokenDropped() { detector_.TokenDropped(); }
  // A replacement was pushed as piece number `depth`; true when the pass is proven endless.
  bool Pushed(std::size_t depth) { return detector_.ReplacementPushed(depth); }
  // Piece number `depth` was read to its end.
  void Finished(std::size_t depth) { detector_.ReplacementFinished(depth); }

 private:
  EndlessPassDetector& detector_;
};

}  // namespace bidquill
