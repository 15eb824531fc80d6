#include "check/foreign_content.h"

#include "check/element_table.h"

namespace bidquill::html {

bool BreaksOutOfForeignContent(std::string_view name, bool fontWithPresentation) {
  return (KnownHtmlElement(name).kinds & kBreaksOut) != 0 ||
         (name == "font" && fontWithPresentation);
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
  switch (ns) {
    case Namespace::kHtml:
      return (KnownHtmlElement(name).kinds & kScopeBoundary) != 0;
    case Namespace::kSvg:
      return name == "foreignobject" || name == "desc" || name == "title";
    case Namespace::kMath:
      return name == "mi" || name == "mo" || name == "mn" || name == "ms" || name == "mtext" ||
             name == "annotation-xml";
  }
  return false;
}

}  // namespace bidquill::html
