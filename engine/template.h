#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/expansion_control.h"
#include "engine/listing.h"
#include "engine/page_origin.h"

namespace bidquill {

inline constexpr std::size_t kMaxPageSize = std::size_t{1} << 30;

// Reserves room for at least `capacity` bytes in `buffer`.
using BufferReserve = std::function<void(std::string& buffer, std::size_t capacity)>;

// Figures about one expansion, for measuring it.
struct ExpandStatistics {
  std::size_t largestText = 0;  // the largest size the whole text had at any step
  std::size_t textWritten = 0;  // the sizes of the texts the passes that changed something left
};

struct ExpandOptions {
  // The size no step of the expansion may exceed; at most 4 GiB - 1 is used.
  std::size_t maxPageSize = kMaxPageSize;
  // A stop request ends the expansion with BuildCancelled within a few milliseconds.
  std::stop_token stop;
  // Told how far the expansion has come, in bytes of the template.
  ProgressCallback progress;
  // Filled in, when given, also when the expansion stops with an error.
  ExpandStatistics* statistics = nullptr;
  // Filled in, when given, with runs that cover the page and tell where each part came from: a
  // value a pass inserted keeps its field as origin, also where it held tokens that later passes
  // filled (the text those insert has their fields), and everything else is the template's.
  // Neighbouring runs have different origins; an empty page has none.
  std::vector<OriginRun>* origins = nullptr;
  // Filled in, when given, with the places where a pass put in empty text, in page order. A spot
  // moves with the text around it through the later passes, and goes when a later token whose
  // text holds it is replaced. Several spots may lie at one place.
  std::vector<EmptySpot>* emptySpots = nullptr;
  // Set, when given, to the number of occurrences of %picture% that the picture pass filled: the
  // links from this number on went into no %picture%.
  std::size_t* picturesFilled = nullptr;
  // Gives the page its memory: reserves room for at least the given number of bytes. The page is
  // the one large buffer of the expansion, and how its memory is best had (large pages, say) is
  // the system's business, not the expansion's; empty means a plain reserve.
  BufferReserve reserve;
};

// Fills a template (8-bit text, CR LF line breaks) with the listing's values.
//
// The passes. Nine passes run in this order, each over the whole text as the passes before left
// it: %name% (ItemName), %description% (Description), %shipping% (Shipping), %condition%
// (Condition), %email% (EMailAddress), %picture% (the picture links), %auction% (AuctionsUrl),
// %body% (the body tag) and %image% (the image tag, or nothing). A pass replaces the leftmost
// occurrence of its token, searching the whole current text from its beginning every time, until
// the token no longer occurs; so it also fills occurrences that its own replacements form with
// the text around them. The picture pass gives the k-th replacement the k-th link, and empty text
// once the links are used up. Matching is exact, byte for byte.
//
// The one-sweep rule. A pass whose repeated search would never end (its value holds the token,
// or forms it again with the text around every time) is done instead as one left-to-right sweep
// over the text the pass received: each occurrence found without overlap is replaced once and
// the inserted text is not searched again. The later passes then run as usual.
//
// The limit. Values that hold tokens can make the text grow far beyond its template. At every
// replacement of every pass the whole text, as it stands after that step, must be at most
// maxPageSize bytes; otherwise the expansion stops with PageTooLargeError. This is a property of
// the listing and the template's text alone, not of how the template is laid out. Memory stays
// within a small multiple of the largest text that is checked this way, plus the template.
//
// The work is proportional to the template plus the bytes each pass reads and inserts.
std::string ExpandTemplate(std::string_view text, const TListing& listing,
                           const ExpandOptions& options = {});

}  // namespace bidquill
