/*
 * Follows the stack of open elements while a caller feeds in start tags, end tags and text in page
 * order, and answers for each start tag whether it becomes an element, in which namespace, and how
 * the text after it is read. Tags go by the HTML rules or the foreign ones according to the
 * current node, and the foreign rules hand over to the HTML ones at integration points and on
 * breaking out. Every push and pop goes through PushEntry and PopTo, which keep the index lists
 * and counts in step with the stack, so look-ups never walk it.
 */
#include "check/html_tree.h"

#include "check/html_text.h"

#include <algorithm>
#include <array>

namespace bidquill::html {
namespace {

TextState TextAfter(std::uint32_t kinds) {
  if ((kinds & kRcdata) != 0) {
    return TextState::kRcdata;
  }
  if ((kinds & kRawText) != 0) {
    return TextState::kRawText;
  }
  if ((kinds & kScriptData) != 0) {
    return TextState::kScriptData;
  }
  return (kinds & kPlainText) != 0 ? TextState::kPlainText : TextState::kData;
}

constexpr std::uint64_t kOdd = 0x9E37'79B9'7F4A'7C15u;  // 2^64 divided by the golden ratio

// A hash of a name from its head, with its bytes beyond the head (few names have any).
std::uint32_t NameHash(std::string_view name, std::uint64_t head) {
  // The length is mixed in because the head pads short names with zeros. Products wrap modulo
  // 2^64.
  std::uint64_t hash = (head ^ name.size()) * kOdd;
  for (std::size_t at = 8; at < name.size(); ++at) {
    hash = (hash ^ static_cast<unsigned char>(name[at])) * kOdd;
  }
  // The high half is kept because a product's low bits depend only on the low bits of its factors,
  // and SlotOf masks off all but the low bits of this result.
  return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

// Named uses names_, positions_ and namesInOrder_, so these must stay declared before svg_ and
// math_. The facts are copied, since a later name may move the table.
TreeBuilder::TreeBuilder() : svg_(Named("svg")), math_(Named("math")) {}

TreeBuilder::AsForeign TreeBuilder::AsForeignOf(Namespace ns, std::string_view name) {
  return {IntegrationOf(ns, name, false), IntegrationOf(ns, name, true), IsScopeBoundary(ns, name),
          ns == Namespace::kMath && Is(name, "annotation-xml")};
}

std::size_t TreeBuilder::SlotOf(std::string_view name, std::uint64_t head) const {
  const std::size_t mask = names_.size() - 1;
  std::size_t slot = NameHash(name, head) & mask;
  // Ends at an empty slot at the latest, which exists because AddName keeps the table at most half
  // full.
  for (; names_[slot].facts.base != kNone; slot = (slot + 1) & mask) {
    const NameSlot& entry = names_[slot];
    if (entry.head == head && entry.name.size() == name.size() &&
        (name.size() <= 8 || Is(entry.name, name))) {
      return slot;
    }
  }
  return slot;
}

// kNone for a name never added, as an empty slot holds default facts. Nothing is added here, so
// stray end tags do not grow the table.
std::uint32_t TreeBuilder::BaseOf(std::string_view name) const {
  return names_[SlotOf(name, WordOf(name))].facts.base;
}

const TreeBuilder::NameFacts& TreeBuilder::Named(std::string_view name) {
  const std::uint64_t head = WordOf(name);
  const std::size_t slot = SlotOf(name, head);
  return names_[slot].facts.base != kNone ? names_[slot].facts : AddName(name, head, slot);
}

const TreeBuilder::NameFacts& TreeBuilder::AddName(std::string_view name, std::uint64_t head,
                                                   std::size_t slot) {
  NameFacts facts;
  // One key for each namespace, in a row.
  facts.base = static_cast<std::uint32_t>(positions_.size());
  // Keys start after the known elements: "svg", added first, gets kKnownElements + 0 to 2, "math"
  // + 3 to 5. CurrentForeignNodeIs relies on this spacing and on namesInOrder_ growing in step.
  positions_.resize(positions_.size() + kKeysPerName);
  facts.breaksOut = BreaksOutOfForeignContent(name, false);
  facts.font = !facts.breaksOut && BreaksOutOfForeignContent(name, true);
  facts.svg = AsForeignOf(Namespace::kSvg, name);
  facts.math = AsForeignOf(Namespace::kMath, name);
  names_[slot] = {std::string(name), head, facts};
  namesInOrder_.emplace_back(name);
  // With 64 slots the 33rd name triggers this, as 66 > 64, and the table goes to 128.
  if (++nameCount_ * 2 > names_.size()) {
    // Half full: twice the slots, each name placed anew.
    std::vector<NameSlot> old(names_.size() * 2);
    old.swap(names_);
    for (NameSlot& entry : old) {
      if (entry.facts.base != kNone) {
        // The names are all different, so the first empty slot will do without comparing.
        std::size_t at = NameHash(entry.name, entry.head) & (names_.size() - 1);
        while (names_[at].facts.base != kNone) {
          at = (at + 1) & (names_.size() - 1);
        }
        names_[at] = std::move(entry);
      }
    }
    // The slot passed in belongs to the old table, so the name is looked up again.
    return names_[SlotOf(name, head)].facts;
  }
  return names_[slot].facts;
}

std::uint32_t TreeBuilder::KeyOf(Namespace ns, std::string_view name) const {
  // A known HTML element has its number as key; the same name in SVG or MathML takes its key from
  // the table.
  if (ns == Namespace::kHtml) {
    if (const KnownElement known = KnownHtmlElement(name); known.number < kKnownElements) {
      return known.number;
    }
  }
  const std::uint32_t base = BaseOf(name);
  return base == kNone ? kNone : base + static_cast<std::uint32_t>(ns);
}

std::uint32_t TreeBuilder::TopmostOfKey(std::uint32_t key) const {
  return key == kNone || positions_[key].empty() ? kNone : positions_[key].back();
}

std::uint32_t TreeBuilder::Topmost(Namespace ns, std::string_view name) const {
  return TopmostOfKey(KeyOf(ns, name));
}

void TreeBuilder::PushHtml(std::string_view name, KnownElement known) {
  const std::uint8_t initial = InitialOf(name);
  if (known.number < kKnownElements) {
    PushEntry({known.number, Namespace::kHtml, Integration::kNone,
               (known.kinds & kScopeBoundary) != 0, false, initial});
  } else {
    // Named may lengthen positions_; it has finished before PushEntry indexes that vector.
    PushEntry({Named(name).base + static_cast<std::uint32_t>(Namespace::kHtml), Namespace::kHtml,
               Integration::kNone, false, false, initial});
  }
}

void TreeBuilder::PushForeign(Namespace ns, const NameFacts& named, bool htmlEncoding) {
  const AsForeign& as = ns == Namespace::kSvg ? named.svg : named.math;
  PushEntry({named.base + static_cast<std::uint32_t>(ns), ns,
             htmlEncoding ? as.withHtmlEncoding : as.integration, as.boundary, as.annotationXml});
}

void TreeBuilder::PushEntry(Entry entry) {
  const auto index = static_cast<std::uint32_t>(stack_.size());
  stack_.push_back(entry);
  positions_[entry.key].push_back(index);
  if (entry.boundary) {
    boundaries_.push_back(index);
  }
  if (entry.ns == Namespace::kHtml) {
    htmlElements_.push_back(index);
    ++openByInitial_[entry.initial];
  }
}

// Leaves `size` entries, so PopTo(at) also removes the element at index `at`. The top entry has
// the highest index and is therefore last in each list it is in, which is why a plain pop_back is
// enough. The conditions must mirror those of PushEntry.
void TreeBuilder::PopTo(std::size_t size) {
  while (stack_.size() > size) {
    const Entry& top = stack_.back();
    positions_[top.key].pop_back();
    if (top.boundary) {
      boundaries_.pop_back();
    }
    if (top.ns == Namespace::kHtml) {
      htmlElements_.pop_back();
      --openByInitial_[top.initial];
    }
    stack_.pop_back();
  }
}

// False also for an HTML element that is not a known one; HtmlEndTag then finds it through
// Topmost.
bool TreeBuilder::CurrentNodeIs(std::string_view name) const {
  return !stack_.empty() && stack_.back().ns == Namespace::kHtml &&
         stack_.back().key < kKnownElements && Is(KnownElementName(stack_.back().key), name);
}

bool TreeBuilder::CurrentForeignNodeIs(std::string_view name) const {
  if (stack_.empty() || stack_.back().ns == Namespace::kHtml) {
    return false;
  }
  // The keys of the names added follow the known HTML elements, one for each namespace.
  return Is(namesInOrder_[(stack_.back().key - kKnownElements) / kKeysPerName], name);
}

// Whether a start tag is placed by the HTML rules although the current node is foreign.
bool TreeBuilder::HtmlRulesApply(std::string_view name) const {
  // Needs a non-empty stack, which ForeignStartTag has because it is called in foreign content
  // only.
  const Entry& top = stack_.back();
  return top.integration == Integration::kHtml ||
         (top.integration == Integration::kText && !Is(name, "mglyph") &&
          !Is(name, "malignmark")) ||
         (top.annotationXml && Is(name, "svg"));
}

Placement TreeBuilder::ForeignStartTag(std::string_view name, const TagFacts& facts) {
  if (HtmlRulesApply(name)) {
    return HtmlStartTag(name, facts);
  }
  const NameFacts& named = Named(name);
  if (named.breaksOut || (named.font && facts.fontWithPresentation)) {
    // Pops up to the nearest integration point or HTML element, or until the stack is empty; the
    // tag is then placed there as HTML.
    while (InForeignContent() && stack_.back().integration == Integration::kNone) {
      PopTo(stack_.size() - 1);
    }
    return HtmlStartTag(name, facts);
  }
  const Namespace ns = stack_.back().ns;
  // A self-closing foreign tag is reported as an element but never opened, so no end tag is
  // awaited.
  if (!facts.selfClosing) {
    PushForeign(ns, named, facts.htmlEncoding);
  }
  return {true, ns, name, TextState::kData};
}

// Once a page is frames it stays so. Nested framesets take the depth from 1 to 2 and back to 0;
// from then on a frame or frameset is dropped, while noframes is still taken.
Placement TreeBuilder::InFrameset(std::string_view name) {
  const KnownElement known = KnownHtmlElement(name);
  if (Is(name, "noframes")) {
    PushHtml(name, known);
    return {true, Namespace::kHtml, name, TextState::kRawText, known.kinds};
  }
  if (framesetDepth_ > 0 && Is(name, "frameset")) {
    ++framesetDepth_;
    PushHtml(name, known);
    return {true, Namespace::kHtml, name, TextState::kData, known.kinds};
  }
  if (framesetDepth_ > 0 && Is(name, "frame")) {
    return {true, Namespace::kHtml, name, TextState::kData, known.kinds};
  }
  return {};
}

Placement TreeBuilder::HtmlStartTag(std::string_view name, const TagFacts& facts) {
  if (inFrameset_) {
    return InFrameset(name);
  }
  KnownElement known = KnownHtmlElement(name);
  if (known.number == kKnownElements) {
    const bool svg = Is(name, "svg");
    if (svg || Is(name, "math")) {
      const Namespace ns = svg ? Namespace::kSvg : Namespace::kMath;
      if (!facts.selfClosing) {
        PushForeign(ns, svg ? svg_ : math_, false);
      }
      return {true, ns, name, TextState::kData};
    }
    if (Is(name, "image")) {
      name = "img";
      known = KnownHtmlElement(name);
    }
  }
  // The few elements whose start tags have rules of their own are told by name only here.
  const bool ownRule = (known.kinds & kOwnStartRule) != 0;
  if (ownRule && Is(name, "frameset")) {
    if (!framesetOk_) {
      return {};
    }
    // The frameset takes the body's place, and the page is frames from here on.
    PopTo(0);
    inFrameset_ = true;
    framesetDepth_ = 1;
    PushHtml(name, known);
    return {true, Namespace::kHtml, name, TextState::kData, known.kinds};
  }
  // Looked up once, on the first call that gets here. A table part is kept as long as some HTML
  // table is open anywhere on the stack.
  static const std::uint32_t kTable = KnownHtmlElement("table").number;
  if ((ownRule && (Is(name, "frame") || Is(name, "head"))) ||
      ((known.kinds & kTablePart) != 0 && positions_[kTable].empty())) {
    return {};
  }
  if ((known.kinds & kEndsFramesetOk) != 0 ||
      (ownRule && Is(name, "input") && !facts.hiddenInput)) {
    framesetOk_ = false;
  }
  // Void elements, html and body are reported but not pushed, so Depth does not count them. A "/"
  // in other HTML tags is not looked at: `<div/>` stays open.
  if ((known.kinds & kVoid) == 0 && !(ownRule && (Is(name, "html") || Is(name, "body")))) {
    PushHtml(name, known);
  }
  return {true, Namespace::kHtml, name, TextAfter(known.kinds), known.kinds};
}

void TreeBuilder::ForeignEndTag(std::string_view name) {
  if (Is(name, "br") || Is(name, "p")) {
    while (InForeignContent() && stack_.back().integration == Integration::kNone) {
      PopTo(stack_.size() - 1);
    }
    HtmlEndTag(name);
    return;
  }
  if (CurrentForeignNodeIs(name)) {
    PopTo(stack_.size() - 1);
    return;
  }
  // The nearest foreign element of that name above every HTML element, else the HTML rules.
  const std::uint32_t base = BaseOf(name);
  const std::uint32_t svg =
      base == kNone ? kNone : TopmostOfKey(base + static_cast<std::uint32_t>(Namespace::kSvg));
  const std::uint32_t math =
      base == kNone ? kNone : TopmostOfKey(base + static_cast<std::uint32_t>(Namespace::kMath));
  // kNone is the largest value, so a plain max would choose it over a real index. With div 0, svg
  // 1, g 2 and path 3 open, "</g>" gives foreign 2 and html 0, and PopTo(2) leaves div and svg.
  const std::uint32_t foreign = svg == kNone ? math : (math == kNone ? svg : std::max(svg, math));
  const std::uint32_t html = htmlElements_.empty() ? kNone : htmlElements_.back();
  if (foreign != kNone && (html == kNone || foreign > html)) {
    PopTo(foreign);
    return;
  }
  HtmlEndTag(name);
}

void TreeBuilder::HtmlEndTag(std::string_view name) {
  if (Is(name, "br")) {
    framesetOk_ = false;  // read as a <br>
    return;
  }
  // Neither is ever on the stack, so there is nothing to close.
  if (Is(name, "body") || Is(name, "html")) {
    return;
  }
  // Most end tags close the current node, or no open element at all: both are seen without
  // looking the name up.
  std::uint32_t at = kNone;
  if (CurrentNodeIs(name)) {
    at = static_cast<std::uint32_t>(stack_.size() - 1);
  } else if (!name.empty() && openByInitial_[InitialOf(name)] != 0) {
    at = Topmost(Namespace::kHtml, name);
  }
  // A scope boundary above the element shields it: with the element at 0 and a boundary at 2 the
  // tag is dropped. A boundary at `at` itself does not stop its own end tag.
  if (at == kNone || (!boundaries_.empty() && boundaries_.back() > at)) {
    return;
  }
  PopTo(at);
  // Reached only when a frameset was really popped, which keeps the depth equal to the number
  // open.
  if (inFrameset_ && Is(name, "frameset")) {
    --framesetDepth_;
  }
}

void TreeBuilder::Text(bool nonWhitespace) {
  // Whitespace alone leaves a later frameset possible.
  if (nonWhitespace) {
    framesetOk_ = false;
  }
}

}  // namespace bidquill::html
