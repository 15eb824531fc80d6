#pragma once

// The page check: what a marketplace will refuse or strip in a built page, and what is probably
// not what the seller meant, each tied to the place in the page and to the part of the listing
// that brought it in.
//
// The rules, by their ids:
//   active-content (error): script (also in SVG), iframe, frame, frameset, portal, object, embed,
//     applet, form and the form controls, base, link rel=import, meta http-equiv="refresh", any
//     on... event attribute, javascript: and vbscript: addresses (also those an SVG animate or
//     set element gives href), data: addresses of anything but images and of SVG images, and the
//     CSS script hooks expression(, behavior: and -moz-binding:;
//   insecure-resource (error): http:// in what the page loads (src, srcset, background, poster,
//     data, <link href>, SVG use, image and feImage href, CSS url(...), @import and image-set()
//     in style attributes and style elements); ordinary links (<a href>) may be http://;
// The markup is read as a browser reads it (see html_scan.h): what a browser drops is not
// reported, and character references, CSS escapes and the URL parser's reading of addresses
// are taken into account.
//   too-long (error): more than kMarketplaceMaxCharacters characters, as the page decodes;
//   near-token (warning): %word% that is no token but close to one (case, spaces, hyphens, a
//     plural, one letter off, two in the longer words), naming the token probably meant;
//   unfilled-token (warning): one of the nine tokens still in the finished page;
//   empty-value (warning): a token filled with empty text (not %image%, which is empty when the
//     seller chose no image), an empty colour or address in the body tag or the image tag;
//   unused-link (warning): a picture link that went into no %picture%;
//   undeclared-encoding (warning): a page that is not UTF-8 and declares no encoding;
//   mixed-encodings (warning): typed non-ASCII text in another encoding than the page is read in,
//     a page that declares UTF-8 but is not, and a meta element that declares another encoding
//     than one before it.
//
// Positions. Lines and columns count as the source window shows the decoded page (see
// page_characters.h): a column is a character, not a byte, so that the window can select the
// spot; CR LF is one line break.
//
// The work is linear in the page and the origin runs: every byte is looked at a bounded number of
// times, and at most kKeptPerRule findings of each rule are kept (the rest are counted in one
// more finding of the rule).

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "check/page_characters.h"
#include "check/page_encoding.h"
#include "engine/listing.h"
#include "engine/page_origin.h"
#include "engine/page_trace.h"

namespace bidquill {

inline constexpr std::size_t kMarketplaceMaxCharacters = 500'000;
inline constexpr std::size_t kKeptPerRule = 100;

enum class Severity : std::uint8_t {
  kError,    // the marketplace will refuse or strip it
  kWarning,  // probably not what the seller meant
};

// The setting of the body or image tag a finding lies in, where the tag's origin alone does not
// tell: the tags are made from several settings.
enum class TagSetting : std::uint8_t {
  kNone,
  kBackgroundImage,
  kBackgroundColor,
  kTextColor,
  kLinkColor,
  kImageAddress,
};

struct Finding {
  Severity severity = Severity::kWarning;
  std::string_view rule;   // one of the ids above
  std::string message;     // a plain sentence, without a final full stop
  std::size_t offset = 0;  // the bytes of the page it is about
  std::size_t length = 0;
  TextPosition begin;  // of offset
  TextPosition end;    // of offset + length
  Origin origin;
  TagSetting setting = TagSetting::kNone;
  // For the rules read from markup: the element it is about in lower case (as the browser names
  // it), and its attribute, empty when the finding is about the element itself or the CSS of a
  // style element.
  std::string element;
  std::string attribute;
};

// Checks a built page made from `listing`; the findings come in page order. The page is read in
// the encoding the page encoding rule gives (see page_encoding.h), with `isKnown` telling which
// encodings there are.
// A stop request ends the check with BuildCancelled within a few milliseconds.
std::vector<Finding> CheckPage(std::string_view page, const TListing& listing,
                               const PageTrace& trace, const EncodingKnown& isKnown,
                               std::stop_token stop = {});

// "error" or "warning".
const char* SeverityName(Severity severity);

// The finding as a compiler reports a problem, so that editors can jump to it:
// `page.html:12:5: error: <script> runs a script: ... [active-content]`.
std::string CompilerStyleLine(std::string_view file, const Finding& finding);

}  // namespace bidquill
