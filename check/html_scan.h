#pragma once

// Reads a page as a browser's HTML tokenizer does, far enough to see its elements and their
// attributes: tag and attribute names are matched without regard to case, values may be quoted
// with either quote or not at all, and comments, doctypes, processing instructions, end tags
// and the text of raw-text elements (script, style, textarea, title and the like) are passed over
// as a browser passes over them, so a tag written inside them is no tag. A comment left open runs
// to the end of the page. Each byte is looked at a bounded number of times.

#include <cstddef>
#include <string_view>

namespace bidquill {

struct HtmlAttribute {
  std::string_view name;  // in lower case; names longer than kLongestHtmlName are cut
  std::size_t nameAt;
  std::string_view value;  // as written, without its quotes; empty when there is no value
  std::size_t valueAt;     // where the value starts (after its quote)
  std::size_t end;         // just after the value and its closing quote
};

// Names of interest are no longer than this; longer ones are kept only this far.
inline constexpr std::size_t kLongestHtmlName = 32;

class HtmlHandler {
 public:
  virtual ~HtmlHandler() = default;

  // A start tag `<name` from `at` to `nameEnd`, the name in lower case (empty when longer than
  // kLongestHtmlName); its attributes follow, each with the name of its tag.
  virtual void StartTag(std::string_view name, std::size_t at, std::size_t nameEnd) = 0;
  virtual void Attribute(std::string_view tag, const HtmlAttribute& attribute) = 0;
  // The text of a style element.
  virtual void StyleSheet(std::string_view text, std::size_t at) = 0;
};

void ScanHtml(std::string_view page, HtmlHandler& handler);

}  // namespace bidquill
