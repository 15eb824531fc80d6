#pragma once

#include <ostream>

#include "pagegen/page_origin.h"

namespace bidquill {

// How GoogleTest shows origin runs in its messages: "12:ItemName", "40:PictureLink#2".
inline void PrintTo(const OriginRun& run, std::ostream* out) {
  static constexpr const char* kNames[] = {
      "Template",     "ItemName",    "Description", "Shipping", "Condition",
      "EMailAddress", "PictureLink", "AuctionsUrl", "BodyTag",  "ImageTag",
  };
  *out << run.begin << ':' << kNames[static_cast<int>(run.origin.source)];
  if (run.origin.source == PageSource::kPictureLink) {
    *out << '#' << run.origin.link;
  }
}

}  // namespace bidquill
