#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pagegen/listing.h"

namespace bidquill {

// Fills a template (8-bit text, CR LF line breaks) with the listing's values by running the nine
// token passes in their fixed order: %name%, %description%, %shipping%, %condition%, %email%,
// %picture%, %auction%, %body%, %image%.
//
// Values that hold tokens can make a page grow far beyond its template (each replacement may form
// new occurrences), up to sizes no memory holds. Rather than exhausting memory, the expansion
// stops with PageTooLargeError once the text it makes would grow past maxPageSize bytes.
inline constexpr std::size_t kMaxPageSize = std::size_t{1} << 30;
std::string ExpandTemplate(std::string_view text, const TListing& listing,
                           std::size_t maxPageSize = kMaxPageSize);

class PageTooLargeError : public std::runtime_error {
 public:
  explicit PageTooLargeError(std::size_t maxPageSize);
};

}  // namespace bidquill
