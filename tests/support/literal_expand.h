/*
 * Declares a literal template expansion that returns nothing once a pass reaches the replacement
 * cap.
 */
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include "pagegen/listing.h"
namespace bidquill::testing {
std::optional<std::string> LiteralExpand(std::string_view text, const TListing& listing, std::size_t replacementCap);
}
