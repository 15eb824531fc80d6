#pragma once

// Reads a page as a browser's HTML tokenizer and tree builder do, far enough to see its elements
// and their attributes as the browser's document holds them: tag and attribute names in lower
// case, values quoted with either quote or not at all, the first of repeated attributes, the
// elements in SVG and MathML (foreign content, where style and title hold markup and CDATA
// sections are text), and the elements a browser drops (see html_tree.h). Comments, doctypes,
// bogus comments, end tags and the text of raw-text elements (script, with its escapes, style,
// textarea, title, xmp, iframe, noembed, noframes and, scripting being on, noscript) are passed
// over as a browser passes over them, so a tag written inside them is no tag; a tag the page
// ends inside is no tag either. Each byte is looked at a bounded number of times.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "check/character_references.h"
#include "check/foreign_content.h"
#include "check/stop_poll.h"

namespace bidquill {

struct HtmlAttribute {
  std::string_view name;  // in lower case, a NUL byte as U+FFFD
  std::size_t nameAt;
  std::string_view value;  // as written (references not decoded), without its quotes
  std::size_t valueAt;     // where the value starts (after its quote)
  std::size_t end;         // just after the value and its closing quote
};

struct HtmlElement {
  std::string_view name;  // in lower case, as the browser names it ("image" is "img")
  html::Namespace ns;
  std::size_t at;  // the "<"
  std::size_t nameEnd;
  std::span<const HtmlAttribute> attributes;  // the first of each name, in the tag's order
  std::uint32_t kinds;                        // html::ElementKind bits of an HTML element
};

class HtmlHandler {
 public:
  virtual ~HtmlHandler() = default;

  // A start tag the browser makes an element of, when there is anything to look at in it: it has
  // attributes, or it is active by its name alone (an html::kActive HTML element, an SVG script).
  virtual void Element(const HtmlElement& element) = 0;
  // The text of a style element: an HTML one's raw text, an SVG one's text with its references
  // decoded; its offsets lead back into the page.
  virtual void StyleSheet(const html::DecodedText& text) = 0;
};

// Looks at a stop request as it goes (see StopPoll).
void ScanHtml(std::string_view page, HtmlHandler& handler, StopPoll& poll = StopPoll::None());

}  // namespace bidquill
