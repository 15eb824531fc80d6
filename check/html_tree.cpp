/*
 * Keeps the stack of open HTML, SVG and MathML elements, and from it decides what each start tag
 * becomes and what each end tag closes. Start tags that the inline path in the class does not
 * settle go to the foreign, HTML or frameset rules, depending on the current node and on
 * inFrameset_. Pushes and pops go through PushEntry and PopTo, which keep topOfKey_ and
 * openByInitial_ in step with the stack. Tags and text must arrive in page order, because
 * framesetOk_ and inFrameset_ each change once and are not set back.
 */
#include "check/html_tree.h"

#include "check/html_text.h"

#include <algorithm>
#include <array>

namespace bidquill::html {

// With none of the four bits set, as for an unknown element's kinds of 0, the text that follows is
// read as ordinary markup.
TextState TreeBuilder::TextAfter(std::uint32_t kinds) {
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

namespace {

constexpr std::uint64_t kOdd = 0x9E37'79B9'7F4A'7C15u;  // 2^64 divided by the golden ratio

// A hash of a name from its head, with its bytes beyond the head (few names have any).
std::uint32_t NameHash(std::string_view name, std::uint64_t head) {
  std::uint64_t hash = (head ^ name.size()) * kOdd;
  for (std::size_t at = 8; at < name.size(); ++at) {
    hash = (hash ^ static_cast<unsigned char>(name[at])) * kOdd;
  }
  // SlotOf masks the low bits of the result, so the high half is returned: the low six bits of a
  // product depend only on the low six bits of its factors, here the first letter and the size,
  // and many names would share a slot.
  return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

// Named writes to names_, namesInOrder_, nameCount_ and topOfKey_, so these must stay declared
// before svg_ and math_. The facts are copied, so later growth of the table does not touch them.
TreeBuilder::TreeBuilder() : svg_(Named(Name("svg"))), math_(Named(Name("math"))) {}

// Both answers, with and without an HTML encoding attribute, are stored, since the attribute
// belongs to a tag and not to the name; PushForeign picks one.
TreeBuilder::AsForeign TreeBuilder::AsForeignOf(Namespace ns, std::string_view name) {
  return {IntegrationOf(ns, name, false), IntegrationOf(ns, name, true), IsScopeBoundary(ns, name),
          ns == Namespace::kMath && Is(name, "annotation-xml")};
}

std::size_t TreeBuilder::SlotOf(std::string_view name, std::uint64_t head) const {
  const std::size_t mask = names_.size() - 1;
  std::size_t slot = NameHash(name, head) & mask;
  // Linear probing, wrapping at the end of the table. It stops because at least half of the slots
  // are empty.
  for (; names_[slot].facts.base != kNone; slot = (slot + 1) & mask) {
    const NameSlot& entry = names_[slot];
    if (Name(name, head).Is(Name(entry.name, entry.head))) {
      return slot;
    }
  }
  return slot;
}

std::uint32_t TreeBuilder::BaseOf(const Name& name) const {
  return names_[SlotOf(name.text, name.word)].facts.base;
}

const TreeBuilder::NameFacts& TreeBuilder::Named(const Name& name) {
  const std::size_t slot = SlotOf(name.text, name.word);
  return names_[slot].facts.base != kNone ? names_[slot].facts
                                          : AddName(name.text, name.word, slot);
}

// `slot` must be the empty slot that SlotOf found for this same name; nothing here checks for a
// duplicate.
const TreeBuilder::NameFacts& TreeBuilder::AddName(std::string_view name, std::uint64_t head,
                                                   std::size_t slot) {
  NameFacts facts;
  // One key for each namespace, in a row.
  facts.base = static_cast<std::uint32_t>(topOfKey_.size());
  topOfKey_.resize(topOfKey_.size() + kKeysPerName, kNone);
  facts.breaksOut = BreaksOutOfForeignContent(name, false);
  facts.font = !facts.breaksOut && BreaksOutOfForeignContent(name, true);
  facts.svg = AsForeignOf(Namespace::kSvg, name);
  facts.math = AsForeignOf(Namespace::kMath, name);
  names_[slot] = {std::string(name), head, facts};
  namesInOrder_.push_back({std::string(name), head});
  // With 64 slots, the 33rd name (66 > 64) doubles the table to 128.
  if (++nameCount_ * 2 > names_.size()) {
    // Half full: twice the slots, each name placed anew.
    std::vector<NameSlot> old(names_.size() * 2);
    old.swap(names_);
    for (NameSlot& entry : old) {
      if (entry.facts.base != kNone) {
        // The names are known to differ, so a free slot is enough and no names are compared.
        std::size_t at = NameHash(entry.name, entry.head) & (names_.size() - 1);
        while (names_[at].facts.base != kNone) {
          at = (at + 1) & (names_.size() - 1);
        }
        names_[at] = std::move(entry);
      }
    }
    // The new entry has moved with the others, so `slot` no longer leads to it.
    return names_[SlotOf(name, head)].facts;
  }
  return names_[slot].facts;
}

std::uint32_t TreeBuilder::KeyOf(Namespace ns, const Name& name) const {
  if (ns == Namespace::kHtml) {
    if (const KnownElement known = KnownHtmlElement(name); known.number < kKnownElements) {
      return known.number;
    }
  }
  // BaseOf adds nothing: a name without a base has never been opened under an added key, and kNone
  // then means no such element is open.
  const std::uint32_t base = BaseOf(name);
  return base == kNone ? kNone : base + static_cast<std::uint32_t>(ns);
}

std::uint32_t TreeBuilder::TopmostOfKey(std::uint32_t key) const {
  return key == kNone ? kNone : topOfKey_[key];
}

std::uint32_t TreeBuilder::Topmost(Namespace ns, const Name& name) const {
  return TopmostOfKey(KeyOf(ns, name));
}

// The name must not be empty, since InitialOf reads its first byte.
void TreeBuilder::PushHtml(const Name& name, KnownElement known) {
  const std::uint8_t initial = InitialOf(name.text);
  if (known.number < kKnownElements) {
    PushEntry(known.number, Namespace::kHtml, Integration::kNone,
              (known.kinds & kScopeBoundary) != 0, false, initial);
  } else {
    PushEntry(Named(name).base + static_cast<std::uint32_t>(Namespace::kHtml), Namespace::kHtml,
              Integration::kNone, false, false, initial);
  }
}

void TreeBuilder::PushForeign(Namespace ns, const NameFacts& named, bool htmlEncoding) {
  const AsForeign& as = ns == Namespace::kSvg ? named.svg : named.math;
  // The initial of 0 is a filler: only HTML elements are counted in openByInitial_.
  PushEntry(named.base + static_cast<std::uint32_t>(ns), ns,
            htmlEncoding ? as.withHtmlEncoding : as.integration, as.boundary, as.annotationXml, 0);
}

bool TreeBuilder::CurrentForeignNodeIs(const Name& name) const {
  if (stack_.empty() || stack_.back().ns == Namespace::kHtml) {
    return false;
  }
  // The keys of the names added follow the known HTML elements, one for each namespace.
  const AddedName& current = namesInOrder_[(stack_.back().key - kKnownElements) / kKeysPerName];
  return name.Is(Name(current.text, current.word));
}

// Whether a start tag is placed by the HTML rules although the current node is foreign.
bool TreeBuilder::HtmlRulesApply(const Name& name) const {
  // Called only in foreign content, so the stack is not empty.
  const Entry& top = stack_.back();
  return top.integration == Integration::kHtml ||
         (top.integration == Integration::kText && !name.Is("mglyph") && !name.Is("malignmark")) ||
         (top.annotationXml && name.Is("svg"));
}

Placement TreeBuilder::OtherStartTag(const Name& name, const TagFacts& facts) {
  return InForeignContent() ? ForeignStartTag(name, facts) : HtmlStartTag(name, facts);
}

Placement TreeBuilder::ForeignStartTag(const Name& name, const TagFacts& facts) {
  if (HtmlRulesApply(name)) {
    return HtmlStartTag(name, facts);
  }
  const NameFacts& named = Named(name);
  if (named.breaksOut || (named.font && facts.fontWithPresentation)) {
    // In `<svg><g><div>`, the div closes g and svg and is then placed as HTML. An integration
    // point stops the loop, since HTML content may stand inside it.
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
  return {true, ns, name.text, TextState::kData};
}

Placement TreeBuilder::InFrameset(const Name& name) {
  const KnownElement known = KnownHtmlElement(name);
  if (name.Is("noframes")) {
    PushHtml(name, known);
    return {true, Namespace::kHtml, name.text, TextState::kRawText, known.kinds};
  }
  // Once the outermost frameset is closed the depth is 0, and only noframes is still accepted.
  if (framesetDepth_ > 0 && name.Is("frameset")) {
    ++framesetDepth_;
    PushHtml(name, known);
    return {true, Namespace::kHtml, name.text, TextState::kData, known.kinds};
  }
  if (framesetDepth_ > 0 && name.Is("frame")) {
    return {true, Namespace::kHtml, name.text, TextState::kData, known.kinds};
  }
  return {};
}

// The name is taken by value because "image" is replaced below; the returned view then points at
// the literal "img".
Placement TreeBuilder::HtmlStartTag(Name name, const TagFacts& facts) {
  if (inFrameset_) {
    return InFrameset(name);
  }
  KnownElement known = KnownHtmlElement(name);
  if (known.number == kKnownElements) {
    const bool svg = name.Is("svg");
    if (svg || name.Is("math")) {
      const Namespace ns = svg ? Namespace::kSvg : Namespace::kMath;
      if (!facts.selfClosing) {
        PushForeign(ns, svg ? svg_ : math_, false);
      }
      return {true, ns, name.text, TextState::kData};
    }
    if (!name.Is("image")) {
      // An element of no name the tree builder knows: an ordinary one.
      PushHtml(name, known);
      return {true, Namespace::kHtml, name.text, TextState::kData, 0};
    }
    name = Name("img");
    known = KnownHtmlElement(name);
  }
  if ((known.kinds & kOwnStartRule) != 0) {
    return OwnRuleStartTag(name, known, facts);
  }
  return PlaceKnownHtml(name, known);
}

// The few elements whose start tags have rules of their own: html, head, body, frameset, frame and
// input.
Placement TreeBuilder::OwnRuleStartTag(const Name& name, KnownElement known,
                                       const TagFacts& facts) {
  if (name.Is("frameset")) {
    if (!framesetOk_) {
      return {};
    }
    // The frameset takes the body's place, and the page is frames from here on.
    PopTo(0);
    inFrameset_ = true;
    framesetDepth_ = 1;
    PushHtml(name, known);
    return {true, Namespace::kHtml, name.text, TextState::kData, known.kinds};
  }
  if (name.Is("frame") || name.Is("head")) {
    return {};
  }
  if ((known.kinds & kEndsFramesetOk) != 0 || (name.Is("input") && !facts.hiddenInput)) {
    framesetOk_ = false;
  }
  // None of them (html, body, input) is opened here: html and body are open from the start, and
  // input has no content.
  return {true, Namespace::kHtml, name.text, TextAfter(known.kinds), known.kinds};
}

void TreeBuilder::ForeignEndTag(const Name& name) {
  if (name.Is("br") || name.Is("p")) {
    // In `<svg><g></p>`, g and svg are closed even when no p is open, so what follows is HTML
    // content.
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
  // kNone must not be added to: it would wrap round to a low key, that of a known HTML element.
  const std::uint32_t svg =
      base == kNone ? kNone : TopmostOfKey(base + static_cast<std::uint32_t>(Namespace::kSvg));
  const std::uint32_t math =
      base == kNone ? kNone : TopmostOfKey(base + static_cast<std::uint32_t>(Namespace::kMath));
  const std::uint32_t foreign = svg == kNone ? math : (math == kNone ? svg : std::max(svg, math));
  const std::uint32_t html = stack_.empty() ? kNone : stack_.back().htmlAtOrBelow;
  // With svg 0, foreignobject 1, div 2 and svg 3 open, `</foreignobject>` finds 1 below the div at
  // 2, so the HTML rules take it and drop it.
  if (foreign != kNone && (html == kNone || foreign > html)) {
    PopTo(foreign);
    return;
  }
  HtmlEndTag(name);
}

void TreeBuilder::HtmlEndTag(const Name& name) {
  if (name.Is("br")) {
    framesetOk_ = false;  // read as a <br>
    return;
  }
  if (name.Is("body") || name.Is("html")) {
    return;
  }
  // Most end tags close the current node, or no open element at all: both are seen without
  // looking the name up.
  std::uint32_t at = kNone;
  if (CurrentNodeIs(name)) {
    at = static_cast<std::uint32_t>(stack_.size() - 1);
  } else if (!name.text.empty() && openByInitial_[InitialOf(name.text)] != 0) {
    at = Topmost(Namespace::kHtml, name);
  }
  // A scope boundary above the element shields it: with the element at 0 and a boundary at 2, the
  // tag is dropped. An element that is itself the topmost boundary can be closed, as the two are
  // then equal.
  if (at == kNone ||
      (stack_.back().boundaryAtOrBelow != kNone && stack_.back().boundaryAtOrBelow > at)) {
    return;
  }
  // Closes the element and everything above it, so `<div><b></div>` closes both.
  PopTo(at);
  if (inFrameset_ && name.Is("frameset")) {
    // Each open frameset was counted when pushed, so the depth cannot fall below 0.
    --framesetDepth_;
  }
}

void TreeBuilder::Text(bool nonWhitespace) {
  if (nonWhitespace) {
    // From here on OwnRuleStartTag drops a frameset tag; whitespace alone leaves it allowed.
    framesetOk_ = false;
  }
}

}  // namespace bidquill::html
