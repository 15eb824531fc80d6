#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/listing.h"
#include "engine/template.h"

namespace bidquill::testing {

// A template and a listing to expand, with the size limit to expand them under.
struct ExpansionCase {
  std::string name;
  std::string text;
  TListing listing;
  std::size_t maxPageSize = kMaxPageSize;
};

// Listings an adversarial seller could paste together, each with a knob for its size; the
// defaults are the sizes at which the first fast expansion froze or ran out of memory. The tests
// run them small against the literal procedure, the benchmarks at full size.

// "%na" * links + "%name%", ItemName "me%me%x%na": every replacement completes the token again
// with the "%na" before it, so the pass eats its way back through the whole template.
ExpansionCase EatBackChain(std::size_t links = 349525);

// The same chain made by earlier passes from a tiny template: "%name%" * 32 + "%email%",
// ItemName "%description%" * 78, Description "%ema" * links, EMailAddress "il%il%x%ema".
ExpansionCase EatBackChainFromEarlierPasses(std::size_t links = 256);

// "%%name%" * repeats, ItemName "name%%%": the text about doubles with every repeat, so the
// expansion reaches the limit.
ExpansionCase Doubling(std::size_t repeats = 60, std::size_t limit = std::size_t{16} << 20);

// "%name%" * tokens + "%email%", ItemName "%ema" * 256, EMailAddress "il%%": a large text of
// "%ema" that the email pass then eats back one by one.
ExpansionCase LongEatBack(std::size_t tokens = 65536);

// `prefix` plain bytes, then eight islands far apart, each with a token whose value holds that
// token again (background image and image shown): eight passes done as one sweep. Without the
// islands when `islands` is false.
ExpansionCase SelfTokenIslands(std::size_t prefix = 1000000, bool islands = true);

// The same eight islands after `pictureBytes` of "%picture%", with `links` picture links.
ExpansionCase PicturesAndSelfTokenIslands(std::size_t pictureBytes = 1 << 20,
                                          std::size_t links = 111000, bool islands = true);

// "%name%" * tokens (or each followed by plain text), ItemName "%description%" * 78,
// Description "%email%" * 146: the description pass makes about 80,000 bytes per token, and the
// email pass removes them all again.
ExpansionCase GrowthThenEmpty(std::size_t tokens = 13500, bool separated = false,
                              std::size_t limit = kMaxPageSize);

// A template of `size` bytes starting with ten "%name%", a lone "%" 40,000 bytes in, ItemName of
// `nameSize` bytes.
ExpansionCase LargeValuesEarly(std::size_t nameSize = std::size_t{100} << 20,
                               std::size_t size = 1 << 20);

// "%picture%" and `links` links, each "%picture%|": every link holds the token, so each
// replacement opens the next link inside the one before it, `links` deep, and the page is "|"
// `links` times.
ExpansionCase NestedPictureLinks(std::size_t links = std::size_t{8} << 20);

// An ordinary listing whose page of about `pageSize` bytes is made by one pass from a plain
// value: what the families are measured against.
ExpansionCase Ordinary(std::size_t pageSize);

// The text `piece` written `times` times.
std::string Repeat(std::string_view piece, std::size_t times);

}  // namespace bidquill::testing
