#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/listing.h"
#include "engine/page_origin.h"

namespace bidquill::testing {

// Expands the nine tokens the slow, obvious way: every replacement replaces the leftmost
// occurrence of the whole current text; the passes run in table order and the picture pass takes
// the links in turn. Serves as the reference the fast expansion is checked against. Returns
// std::nullopt as soon as one pass has made `replacementCap` replacements and still finds its
// token, since such a pass may never end. (The search for the leftmost occurrence starts a
// token's length before the last replacement: nothing earlier has changed.)
std::optional<std::string> LiteralExpand(std::string_view text, const TListing& listing,
                                         std::size_t replacementCap);

// The same with every search starting at the beginning of the text, as the procedure is written:
// what the fast expansion is timed against.
std::optional<std::string> LiteralExpandSearchingFromStart(std::string_view text,
                                                           const TListing& listing,
                                                           std::size_t replacementCap);

// The same, except that a pass which reaches the cap is taken to be endless and is done instead
// as one left-to-right pass over the text it received: each occurrence replaced once, the
// inserted text not searched again. With a cap well above what any ending pass of the text needs,
// this is the page ExpandTemplate must give for every input.
std::string LiteralExpandReplacingEndlessOnce(std::string_view text, const TListing& listing,
                                              std::size_t replacementCap);

// The same, or std::nullopt when the whole text would be larger than maxPageSize after some step:
// a replacement of a pass that ends, or of a pass done as one sweep. (A pass whose text passes
// maxPageSize before it reaches the cap counts as one that ends.)
std::optional<std::string> LiteralExpandWithin(std::string_view text, const TListing& listing,
                                               std::size_t replacementCap, std::size_t maxPageSize);

// The page of LiteralExpandReplacingEndlessOnce, with the origin of each of its bytes followed
// through every replacement (a replacement's bytes come from its pass's field, or from the link
// it took) and given as runs; the places where a replacement put in empty text, moved by every
// later replacement and dropped by one whose token held them; and the number of replacements the
// picture pass made.
struct LiteralPage {
  std::string page;
  std::vector<OriginRun> origins;
  std::vector<EmptySpot> emptySpots;
  std::size_t picturesFilled = 0;
};
LiteralPage LiteralExpandWithOrigins(std::string_view text, const TListing& listing,
                                     std::size_t replacementCap);

}  // namespace bidquill::testing
