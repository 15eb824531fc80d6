#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>

namespace bidquill {

// Told how far the expansion has come: `done` of `total` bytes of the template. Calls come in
// increasing order of `done`, and the last one has done == total.
using ProgressCallback = std::function<void(std::size_t done, std::size_t total)>;

// Cancellation and progress of one expansion. The work is laid out on a scale of `total` units
// (the template's bytes); each part of the work is given its span of the scale and polls the
// control now and then with how far through its span it is.
class ExpansionControl {
 public:
  ExpansionControl(std::stop_token stop, ProgressCallback progress, std::size_t total);

  // Whether polls are of any use: a stop can be requested or progress is wanted. When neither,
  // the work need not poll at all.
  bool wantsPolls() const { return wantsPolls_; }

  // The work from now on, until the next call, covers [from, to) of the scale.
  void SetSpan(std::size_t from, std::size_t to);

  // Throws BuildCancelled when a stop was requested; otherwise reports `part` of `whole` of the
  // current span as done, if that is further than reported so far.
  void Poll(std::size_t part, std::size_t whole);

  // Throws BuildCancelled when a stop was requested.
  void CheckStop() const;

  // Reports the whole scale as done.
  void Finish();

 private:
  void Report(std::size_t done);

  std::stop_token stop_;
  ProgressCallback progress_;
  std::size_t total_;
  bool wantsPolls_;
  std::size_t spanFrom_ = 0;
  std::size_t spanTo_ = 0;
  std::size_t reported_ = 0;
  bool reportedAny_ = false;
};

}  // namespace bidquill
