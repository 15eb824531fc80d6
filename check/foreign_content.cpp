/*
 * Answers three questions about an element from its name and, for two of them, its namespace,
 * keeping no state. HTML facts come from the kinds in the element table, SVG and MathML ones from
 * short name lists in lower case, hence "foreignobject".
 */
#include "check/foreign_content.h"

#include "check/element_table.h"
#include "check/html_text.h"

namespace bidquill::html {

bool BreaksOutOfForeignContent(std::string_view name, bool fontWithPresentation) {
  // font has no table entry, since its name alone does not decide.
  return (KnownHtmlElement(name).kinds & kBreaksOut) != 0 ||
         (Is(name, "font") && fontWithPresentation);
}

Integration IntegrationOf(Namespace ns, std::string_view name, bool htmlEncoding) {
  if (ns == Namespace::kSvg) {
    return Is(name, "foreignobject") || Is(name, "desc") || Is(name, "title") ? Integration::kHtml
                                                                              : Integration::kNone;
  }
  if (ns == Namespace::kMath) {
    if (Is(name, "mi") || Is(name, "mo") || Is(name, "mn") || Is(name, "ms") || Is(name, "mtext")) {
      return Integration::kText;
    }
    // The encoding matters here but not in IsScopeBoundary, where annotation-xml is a boundary
    // either way.
    return Is(name, "annotation-xml") && htmlEncoding ? Integration::kHtml : Integration::kNone;
  }
  return Integration::kNone;
}

bool IsScopeBoundary(Namespace ns, std::string_view name) {
  switch (ns) {
    case Namespace::kHtml:
      return (KnownHtmlElement(name).kinds & kScopeBoundary) != 0;
    case Namespace::kSvg:
      return Is(name, "foreignobject") || Is(name, "desc") || Is(name, "title");
    case Namespace::kMath:
      return Is(name, "mi") || Is(name, "mo") || Is(name, "mn") || Is(name, "ms") ||
             Is(name, "mtext") || Is(name, "annotation-xml");
  }
  return false;
}

}  // namespace bidquill::html
