/*
 * Gives GoogleTest readable text for page origins. It finds these overloads through the arguments'
 * namespace, so they must stay in bidquill; runs and spots write their position and leave the rest
 * to the Origin overload.
 */
#pragma once

#include <ostream>

#include "engine/page_origin.h"

namespace bidquill {

inline void PrintTo(const Origin& origin, std::ostream* out) {
  // Indexed by the value of PageSource, so the order must match that enum.
  static constexpr const char* kNames[] = {
      "Template",     "ItemName",    "Description", "Shipping", "Condition",
      "EMailAddress", "PictureLink", "AuctionsUrl", "BodyTag",  "ImageTag",
  };
  *out << kNames[static_cast<int>(origin.source)];
  if (origin.source == PageSource::kPictureLink) {
    *out << '#' << origin.link;
  }
}

// How GoogleTest shows origin runs in its messages: "12:ItemName", "40:PictureLink#2".
inline void PrintTo(const OriginRun& run, std::ostream* out) {
  *out << run.begin << ':';
  PrintTo(run.origin, out);
}

// Empty spots: "empty@12:ItemName".
inline void PrintTo(const EmptySpot& spot, std::ostream* out) {
  *out << "empty@" << spot.at << ':';
  PrintTo(spot.origin, out);
}

}  // namespace bidquill
