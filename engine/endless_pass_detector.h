#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/mark_stack.h"

namespace bidquill {

// Recognises, while a scanner runs it, a pass that replaces the same value again and again and
// would never end.
//
// The scanner (see token_pass.cpp) copies text into an output that never holds the token; when
// the output comes to end with the token, it drops those bytes and pushes the value onto a stack
// of pieces to be read before the rest. What the scan does next depends on the bytes already
// output only through the matcher state at the end of the output: how much of the token's
// beginning ("%", "%n", "%na", ... for "%name%") the output ends with. That state can only be
// non-zero from the last "%" on, so the output is summed up by its *marks*: the state just before
// each "%" it holds (none of them completes the token). Dropping the token takes away the last
// mark, and its state is where the matcher starts again. So from a push on, the scan depends only
// on the state at the push, on the states of the older marks it later drops (it "eats back"), and
// on the pieces pushed since, which all hold the same value.
//
// A repeat. Take a push C whose piece is still on the stack (or was replaced by a push made when
// its last byte was read), so that everything the scan has read since came from C's piece and the
// pieces pushed after it. Say it dropped, below C's height (the number of marks at C's push), the
// marks w_1, w_2, ..., w_k, in this order. If a later push N starts in C's state, at a height no
// lower than C's, and its top k marks are w_1 .. w_k, the scan from N does exactly what it did
// from C, and so pushes again, in the same relation to N, and again, forever: the pass is
// endless. (A lower height is not enough: the replay would then reach marks C never saw.)
//
// Worked example: token "%name%", value "name%%name", text "%name%%". The scan outputs "%" (a
// mark with state 0), then "name%" completes the token: the output is empty again, the mark with
// state 0 is dropped, and the value is pushed (C1, height 0). Its piece gives "name%" (a mark,
// state 0), "%" (a mark, state 1: the output ended with "%"), "name" and ends, which retires C1.
// The text's last "%" completes the token again: the mark with state 1 is dropped, the value is
// pushed (C2, state 1, height 1). Its "name%" completes the token at once: the mark with state 0,
// below C2's height, is dropped (w_1 = 0) and the value is pushed (state 0, no match with C2).
// That piece gives the marks 0 and 1 and ends; C2's piece goes on with "%", which completes the
// token and drops the mark with state 1. The push that follows has state 1 and height 1, and its
// top mark is 0 = w_1: the pass is endless, and "name%%name%" is its one-sweep result.
//
// Which pushes are compared. The detector keeps one candidate C and checks every push against
// it, as in Brent's cycle detection: the candidate becomes the current push when the work done
// (bytes output) first passes 64, 128, 256, ... bytes, and also at the first push after its piece
// was read to its end. The marks C's scan drops below C's height are saved as they go. A check
// compares state and height, then the hash of the top marks with that of the saved ones, and
// only when the hashes agree the marks themselves.
//
// Why its work is linear. The scanner reports at most one event per byte it outputs and one per
// replacement, and each event costs a bounded amount: a mark is pushed or popped; a dropped mark
// is saved once for the candidate; a check compares two numbers and, if they match, two hashes,
// each at most 15 steps from a stored one (MarkStack keeps the hash of every 16th height, works
// each out once, and drops it only when a mark it covers is popped, so that work is paid for by
// the pushes). Marks are compared one by one only when the hashes agree, which proves the pass
// endless and ends the scan, unless the hashes collide (about one chance in 2^61 per check). So
// the detector adds a constant factor to the scan, whose work is proportional to the bytes it
// reads and copies; the saved marks and the mark stack never hold more than one byte per "%" of
// the output.
//
// Why it finds every repeat soon enough. Once some push N repeats an earlier push E as above,
// the scan from E on is periodic: each period does the same work W (at most the work done up to
// N) with the same pushes, shifted. A push of the periodic part either has its piece read to the
// end within its own period, or keeps its piece (or its replacements) forever. A candidate chosen
// in the periodic part is therefore replaced within one period by one that lasts, and that one is
// repeated exactly one period later. The first power of two above both the work up to N and 3W
// leaves enough room for this before the next candidate change, so the pass is recognised after at
// most about nine times the work that led up to N.
//
// Why a repeat always comes. A pass whose replacements keep the text at one size (the value as
// long as the token) runs through finitely many configurations, so an endless one repeats a whole
// configuration, and a repeat as above follows. A pass whose value is shorter than the token
// shrinks the text and ends. A longer value makes the text grow at every replacement, so a pass
// that never repeated would end at the page size limit; the exhaustive and random comparisons
// with the literal procedure (tests/engine/template_differential_test.cpp) have found no such
// pass.
//
// What a miss would cause. A repeat the detector reports is certain (the marks are compared one by
// one before it says so), so it never makes a pass that ends into one sweep. A repeat it failed
// to see would not give a wrong page either: the scan would go on replacing. With a value longer
// than the token, the text would grow until the size limit stops the expansion with
// PageTooLargeError, where the one-sweep page is due; with a value as long as the token, the scan
// would go on until a stop request ends it. How the campaigns bound it: the differential tests
// take a pass of the literal procedure that reaches a cap of replacements for endless and do it
// as one sweep, and the expansion must give that page, so an error or a scan that does not end
// fails the case. Every build runs every template of up to eight pieces of "%", "na", "me" and
// "n" that holds "%name%" against every ItemName of up to six such pieces with two "%" or more
// (3.7 million cases, 90,798 of them endless) and 40,000 random cases over all nine tokens (3,360
// endless); three million more random cases (251,367 endless) and 95 million more exhaustive
// ones, over longer texts and more pieces (2.6 million endless), run by hand
// (--gtest_also_run_disabled_tests). None has shown a miss.
class EndlessPassDetector {
 public:
  // Forgets all: the scan of a new text begins.
  void Start();

  // The scanner appended `count` bytes to its output.
  void BytesAppended(std::size_t count) { work_ += count; }

  // The last byte appended is a "%" that does not complete the token; `state` is the matcher
  // state just before it.
  void PercentKept(std::uint8_t state) { marks_.Push(state); }

  // The output lost the token it ended with.
  void TokenDropped() {
    state_ = marks_.Pop();
    if (candidate_.valid && marks_.size() < candidate_.lowest) {
      // The mark is the highest one below all the scan has touched since the candidate's push,
      // so it still holds the state it had then.
      candidate_.dropped.AddBelow(state_);
      candidate_.lowest = marks_.size();
    }
  }

  // A replacement was pushed as piece number `depth` (1 for the bottom one) of the scanner's
  // stack. Returns true when the pass is proven endless.
  bool ReplacementPushed(std::size_t depth);

  // Piece number `depth` was read to its end and left the stack.
  void ReplacementFinished(std::size_t depth);

 private:
  struct Candidate {
    bool valid = false;
    std::uint8_t state = 0;  // matcher state at the push
    std::size_t height = 0;  // marks at the push
    std::size_t depth = 0;   // the piece's place on the stack
    std::size_t lowest = 0;  // fewest marks since the push
    MarkStack::Run dropped;  // marks dropped below `height` since the push, top one first
  };

  MarkStack marks_;
  std::uint8_t state_ = 0;  // matcher state after the last drop
  Candidate candidate_;
  std::size_t work_ = 0;
  std::size_t nextCandidateAt_ = 0;
};

}  // namespace bidquill
