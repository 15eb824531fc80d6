#include "check/foreign_content.h"

#include "check/html_text.h"

#include <algorithm>
#include <array>

namespace bidquill::html {
namespace {

constexpr std::array<std::string_view, 44> kBreakouts = {
    "b",      "big",  "blockquote", "body",  "br",   "center", "code",    "dd",   "div",
    "dl",     "dt",   "em",         "embed", "h1",   "h2",     "h3",      "h4",   "h5",
    "h6",     "head", "hr",         "i",     "img",  "li",     "listing", "menu", "meta",
    "nobr",   "ol",   "p",          "pre",   "ruby", "s",      "small",   "span", "strong",
    "strike", "sub",  "sup",        "table", "tt",   "u",      "ul",      "var"};

}  // namespace

bool BreaksOutOfForeignContent(std::string_view name, bool fontWithPresentation) {
  return IsOneOf(kBreakouts, name) || (name == "font" && fontWithPresentation);
}

Integration IntegrationOf(Namespace ns, std::string_view name, bool htmlEncoding) {
  if (ns == Namespace::kSvg) {
    return name == "foreignobject" || name == "desc" || name == "title" ? Integration::kHtml
                                                                        : Integration::kNone;
  }
  if (ns == Namespace::kMath) {
    if (name == "mi" || name == "mo" || name == "mn" || name == "ms" || name == "mtext") {
      return Integration::kText;
    }
    return name == "annotation-xml" && htmlEncoding ? Integration::kHtml : Integration::kNone;
  }
  return Integration::kNone;
}

bool IsScopeBoundary(Namespace ns, std::string_view name) {
  static constexpr std::array<std::string_view, 9> kHtmlBoundaries = {
      "applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"};
  switch (ns) {
    case Namespace::kHtml:
      return IsOneOf(kHtmlBoundaries, name);
    case Namespace::kSvg:
      return name == "foreignobject" || name == "desc" || name == "title";
    case Namespace::kMath:
      return name == "mi" || name == "mo" || name == "mn" || name == "ms" || name == "mtext" ||
             name == "annotation-xml";
  }
  return false;
}

}  // namespace bidquill::html
