/*
 * Collects what the rules report and makes the finished list of it. A rule asks Take first and
 * calls Add on a true answer; Finish comes last, adds the "more like this" entries, sorts by
 * offset and fills in lines and columns. Counters and facts are indexed by the rule's enum value.
 */
#include "check/page_check_findings.h"

#include <algorithm>

namespace bidquill::check {
namespace {

struct RuleFacts {
  std::string_view id;
  Severity severity;
};

// The rows must keep the order of the Rule enum; a misplaced row would give findings another
// rule's id and severity.
constexpr std::array<RuleFacts, kRules> kRuleFacts = {{
    {"active-content", Severity::kError},
    {"insecure-resource", Severity::kError},
    {"too-long", Severity::kError},
    {"near-token", Severity::kWarning},
    {"unfilled-token", Severity::kWarning},
    {"empty-value", Severity::kWarning},
    {"unused-link", Severity::kWarning},
    {"undeclared-encoding", Severity::kWarning},
    {"mixed-encodings", Severity::kWarning},
}};

std::size_t Index(Rule rule) {
  return static_cast<std::size_t>(rule);
}

}  // namespace

bool FindingList::Take(Rule rule, std::size_t offset) {
  // The slot is used up here, not in Add. With kKeptPerRule at 100, the 101st call returns false
  // and its offset becomes leftOut.first.
  if (kept_[Index(rule)] < kKeptPerRule) {
    ++kept_[Index(rule)];
    return true;
  }
  LeftOut& leftOut = leftOut_[Index(rule)];
  if (leftOut.count++ == 0) {
    leftOut.first = offset;
  }
  return false;
}

// The returned reference is good only until the next Add, which may move the vector's elements.
Finding& FindingList::Add(Rule rule, std::size_t offset, std::size_t length, std::string message) {
  const RuleFacts& facts = kRuleFacts[Index(rule)];
  Finding& finding = findings_.emplace_back();
  finding.severity = facts.severity;
  finding.rule = facts.id;
  finding.message = std::move(message);
  finding.offset = offset;
  finding.length = length;
  finding.origin = OriginAt(offset);
  return finding;
}

Origin FindingList::OriginAt(std::size_t offset) const {
  // The run that holds the offset is the last one that starts at or before it.
  const auto after =
      std::upper_bound(origins_.begin(), origins_.end(), offset,
                       [](std::size_t at, const OriginRun& run) { return at < run.begin; });
  if (after == origins_.begin()) {
    return {};
  }
  return std::prev(after)->origin;
}

std::vector<Finding> FindingList::Finish(std::string_view page, CharacterForm form) {
  for (std::size_t rule = 0; rule < kRules; ++rule) {
    const LeftOut& leftOut = leftOut_[rule];
    if (leftOut.count != 0) {
      Add(static_cast<Rule>(rule), leftOut.first, 0,
          "... and " + CountText(leftOut.count) + " more like this, not listed");
    }
  }
  std::stable_sort(findings_.begin(), findings_.end(),
                   [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
  // Both ends of every finding, in ascending order, for one pass over the page.
  std::vector<std::size_t> offsets;
  offsets.reserve(2 * findings_.size());
  for (const Finding& finding : findings_) {
    offsets.push_back(finding.offset);
    offsets.push_back(finding.offset + finding.length);
  }
  // PositionsOf needs ascending offsets, but findings can overlap: 10 to 15 and 12 to 13 give 10,
  // 15, 12, 13, so order becomes 0, 2, 3, 1.
  std::vector<std::size_t> order(offsets.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&offsets](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
  std::vector<std::size_t> sorted(offsets.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted[i] = offsets[order[i]];
  }
  const std::vector<TextPosition> positions = PositionsOf(page, form, sorted, poll_);
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Finding n has its beginning at 2n and its end at 2n + 1.
    Finding& finding = findings_[order[i] / 2];
    (order[i] % 2 == 0 ? finding.begin : finding.end) = positions[i];
  }
  // This empties the list, so call Finish once, after the last rule.
  return std::move(findings_);
}

std::string CountText(std::size_t count) {
  std::string digits = std::to_string(count);
  // Goes from the right: 1234567 becomes 1234,567 and then 1,234,567.
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, 1, ',');
  }
  return digits;
}

}  // namespace bidquill::check
