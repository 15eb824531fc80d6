#pragma once

#include <cstddef>
#include <cstdint>

namespace bidquill {

// What brought a stretch of the page in: the template, or the listing field whose value a pass
// inserted. The fields come in the order of the passes.
enum class PageSource : std::uint8_t {
  kTemplate,
  kItemName,
  kDescription,
  kShipping,
  kCondition,
  kEMailAddress,
  kPictureLink,
  kAuctionsUrl,
  kBodyTag,
  kImageTag,
};

struct Origin {
  PageSource source = PageSource::kTemplate;
  std::size_t link = 0;  // for kPictureLink: which link, counted from 0

  bool operator==(const Origin&) const = default;
};

// The page from `begin` up to the next run's begin (or the page's end) came from `origin`.
struct OriginRun {
  std::size_t begin = 0;
  Origin origin;

  bool operator==(const OriginRun&) const = default;
};

// A place where a pass put in empty text: a value the listing leaves empty, a %picture% beyond
// the last link, or %image% without an image. Empty text leaves no run, so it is told apart: the
// spot lies before the byte at `at` (or at the page's end), and `origin` names the empty value.
struct EmptySpot {
  std::size_t at = 0;
  Origin origin;

  bool operator==(const EmptySpot&) const = default;
};

}  // namespace bidquill
