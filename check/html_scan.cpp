#include "check/html_scan.h"

#include <algorithm>
#include <array>

#include "check/html_text.h"

namespace bidquill {
namespace {

// The elements whose text is not markup: it runs to their end tag. (Scripting is taken to be
// on, as in a browser, so noscript is one of them.)
constexpr std::array<std::string_view, 9> kRawTextElements = {
    "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"};

using html::IsLetter;
using html::IsSpace;
using html::Lower;

class Scanner {
 public:
  Scanner(std::string_view page, HtmlHandler& handler) : page_(page), handler_(handler) {}

  void Run() {
    while (at_ < page_.size()) {
      const std::size_t open = page_.find('<', at_);
      if (open == std::string_view::npos || open + 1 == page_.size()) {
        return;
      }
      at_ = open + 1;
      const char next = page_[at_];
      if (IsLetter(next)) {
        StartTag(open);
      } else if (next == '/') {
        EndTag();
      } else if (next == '!') {
        Declaration(open);
      } else if (next == '?') {
        SkipPast('>');
      }
      // Anything else after "<" is text.
    }
  }

 private:
  bool AtEnd() const { return at_ >= page_.size(); }

  void SkipSpaces() {
    while (!AtEnd() && IsSpace(page_[at_])) {
      ++at_;
    }
  }

  void SkipPast(char c) {
    const std::size_t found = page_.find(c, at_);
    at_ = found == std::string_view::npos ? page_.size() : found + 1;
  }

  // A name in lower case, as long as it is of interest.
  using NameBuffer = std::array<char, kLongestHtmlName>;

  // Reads a name up to a space, "/", ">" or (except as its first byte) "=", into `name` in lower
  // case; a name too long to be of interest comes back empty.
  std::string_view ReadName(NameBuffer& name, bool tagName) {
    std::size_t length = 0;
    const std::size_t start = at_;
    for (; !AtEnd(); ++at_) {
      const char c = page_[at_];
      if (IsSpace(c) || c == '/' || c == '>' || (c == '=' && at_ != start && !tagName)) {
        break;
      }
      if (length < name.size()) {
        name[length] = Lower(c);
      }
      ++length;
    }
    if (length > name.size() && tagName) {
      return {};
    }
    return {name.data(), std::min(length, name.size())};
  }

  void StartTag(std::size_t open) {
    const std::string_view name = ReadName(tagName_, true);
    handler_.StartTag(name, open, at_);
    Attributes(name, true);
    if (name == "plaintext") {
      at_ = page_.size();
    } else if (std::find(kRawTextElements.begin(), kRawTextElements.end(), name) !=
               kRawTextElements.end()) {
      RawText(name);
    }
  }

  void EndTag() {
    ++at_;  // the "/"
    if (AtEnd()) {
      return;
    }
    if (IsLetter(page_[at_])) {
      ReadName(tagName_, true);
      Attributes({}, false);  // read only to find where the tag ends
    } else if (page_[at_] == '>') {
      ++at_;  // "</>" is nothing
    } else {
      SkipPast('>');
    }
  }

  // After "<!": a comment, or a doctype or other declaration, which ends at the next ">".
  void Declaration(std::size_t open) {
    if (page_.substr(open, 4) != "<!--") {
      SkipPast('>');
      return;
    }
    // "-->" may use the dashes of "<!--" itself ("<!-->" and "<!--->" are whole comments), and
    // "--!>" ends a comment too.
    const std::size_t close = page_.find("-->", open + 2);
    const std::size_t bangClose = page_.find("--!>", open + 4);
    if (close == std::string_view::npos && bangClose == std::string_view::npos) {
      at_ = page_.size();
    } else if (bangClose < close) {
      at_ = bangClose + 4;
    } else {
      at_ = close + 3;
    }
  }

  void Attributes(std::string_view tag, bool report) {
    for (;;) {
      while (!AtEnd() && (IsSpace(page_[at_]) || page_[at_] == '/')) {
        ++at_;
      }
      if (AtEnd()) {
        return;
      }
      if (page_[at_] == '>') {
        ++at_;
        return;
      }
      HtmlAttribute attribute;
      attribute.nameAt = at_;
      attribute.name = ReadName(attributeName_, false);
      // A name alone ends where the name does.
      attribute.valueAt = attribute.end = at_;
      SkipSpaces();
      if (!AtEnd() && page_[at_] == '=') {
        ++at_;
        SkipSpaces();
        ReadValue(attribute);
      }
      if (report) {
        handler_.Attribute(tag, attribute);
      }
    }
  }

  void ReadValue(HtmlAttribute& attribute) {
    attribute.valueAt = attribute.end = at_;
    if (AtEnd() || page_[at_] == '>') {
      return;
    }
    const char quote = page_[at_];
    if (quote == '"' || quote == '\'') {
      attribute.valueAt = at_ + 1;
      const std::size_t close = page_.find(quote, attribute.valueAt);
      const std::size_t valueEnd = close == std::string_view::npos ? page_.size() : close;
      attribute.value = page_.substr(attribute.valueAt, valueEnd - attribute.valueAt);
      at_ = attribute.end = close == std::string_view::npos ? page_.size() : close + 1;
      return;
    }
    while (!AtEnd() && !IsSpace(page_[at_]) && page_[at_] != '>') {
      ++at_;
    }
    attribute.value = page_.substr(attribute.valueAt, at_ - attribute.valueAt);
    attribute.end = at_;
  }

  // The text of a raw-text element runs to its end tag: "</", its name in any case, then a space,
  // "/" or ">" (or the page's end).
  void RawText(std::string_view name) {
    const std::size_t start = at_;
    std::size_t end = page_.size();
    for (std::size_t close = page_.find("</", start); close != std::string_view::npos;
         close = page_.find("</", close + 2)) {
      const std::size_t after = close + 2 + name.size();
      if (after > page_.size()) {
        break;
      }
      const bool named = std::equal(name.begin(), name.end(), page_.begin() + close + 2,
                                    [](char n, char c) { return n == Lower(c); });
      if (named && (after == page_.size() || IsSpace(page_[after]) || page_[after] == '/' ||
                    page_[after] == '>')) {
        end = close;
        break;
      }
    }
    if (name == "style") {
      handler_.StyleSheet(page_.substr(start, end - start), start);
    }
    at_ = end;
  }

  std::string_view page_;
  HtmlHandler& handler_;
  std::size_t at_ = 0;
  NameBuffer tagName_;
  NameBuffer attributeName_;
};

}  // namespace

void ScanHtml(std::string_view page, HtmlHandler& handler) {
  Scanner(page, handler).Run();
}

}  // namespace bidquill
