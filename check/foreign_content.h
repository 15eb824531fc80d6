#pragma once

// What the HTML tree builder does with SVG and MathML: the elements that leave foreign content
// when they start inside it, the integration points whose content is HTML again, and the
// elements that bound the search for an HTML end tag's element.
//
// Example: in `<svg><style><img src=x onerror=f()>`, the style element is SVG (its content is
// markup, not raw text), and img leaves foreign content: it is an HTML image with an event
// attribute. In `<svg><desc><style>`, desc is an integration point: the style is HTML raw text.

#include <cstdint>
#include <string_view>

namespace bidquill::html {

enum class Namespace : std::uint8_t { kHtml, kSvg, kMath };

// Whether a start tag of this (lower-case) name inside foreign content ends it. `font` leaves it
// only with a color, face or size attribute, which the caller tells.
bool BreaksOutOfForeignContent(std::string_view name, bool fontWithPresentation);

enum class Integration : std::uint8_t {
  kNone,
  kHtml,  // SVG foreignObject, desc, title; MathML annotation-xml holding HTML
  kText,  // MathML mi, mo, mn, ms, mtext: start tags in them are HTML, but for mglyph/malignmark
};

// The kind of integration point of a foreign element; `htmlEncoding` tells whether an
// annotation-xml element's encoding attribute is text/html or application/xhtml+xml.
Integration IntegrationOf(Namespace ns, std::string_view name, bool htmlEncoding);

// Whether the element ends the scope in which an HTML end tag looks for its element.
bool IsScopeBoundary(Namespace ns, std::string_view name);

}  // namespace bidquill::html
