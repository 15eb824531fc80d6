#pragma once

// The list the rules of the page check write their findings into.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/page_check.h"

namespace bidquill::check {

enum class Rule : std::uint8_t {
  kActiveContent,
  kInsecureResource,
  kTooLong,
  kNearToken,
  kUnfilledToken,
  kEmptyValue,
  kUnusedLink,
  kUndeclaredEncoding,
  kMixedEncodings,
};
inline constexpr std::size_t kRules = 9;

// Keeps the first kKeptPerRule findings of each rule and counts the others. A rule asks Take
// before it writes a finding's message, so that a page full of one mistake costs no more than
// counting it.
class FindingList {
 public:
  FindingList(const std::vector<OriginRun>& origins, StopPoll& poll)
      : origins_(origins), poll_(poll) {}

  // Where the rules look at a stop request as they go through the page.
  StopPoll& Poll() { return poll_; }

  // Whether a finding of the rule at `offset` is to be added; counts it when not.
  bool Take(Rule rule, std::size_t offset);

  // Adds a finding that Take let through, with the origin of the page at `offset`.
  Finding& Add(Rule rule, std::size_t offset, std::size_t length, std::string message);

  // What brought the page's byte at `offset` in (the last byte's origin for the page's end).
  Origin OriginAt(std::size_t offset) const;

  // The findings in page order with their positions, each rule's left-out findings counted in a
  // last one of the rule.
  std::vector<Finding> Finish(std::string_view page, CharacterForm form);

 private:
  struct LeftOut {
    std::size_t count = 0;
    std::size_t first = 0;  // where the first one was
  };

  const std::vector<OriginRun>& origins_;
  StopPoll& poll_;
  std::vector<Finding> findings_;
  std::array<std::size_t, kRules> kept_{};
  std::array<LeftOut, kRules> leftOut_{};
};

// A count with thousands separated by commas: "16,284".
std::string CountText(std::size_t count);

}  // namespace bidquill::check
