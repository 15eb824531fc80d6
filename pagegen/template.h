#pragma once

#include <string>
#include <string_view>

#include "pagegen/listing.h"

namespace bidquill {

// Fills a template (8-bit text, CR LF line breaks) with the listing's values by running the nine
// token passes in their fixed order: %name%, %description%, %shipping%, %condition%, %email%,
// %picture%, %auction%, %body%, %image%. Never fails.
std::string ExpandTemplate(std::string_view text, const TListing& listing);

}  // namespace bidquill
