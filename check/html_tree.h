#pragma once

// The part of HTML's tree builder that decides what the tokenizer and the check must know: which
// start tags become elements (a browser drops some: a frameset after body content, a table cell
// outside a table, anything but frames after a frameset), in which namespace (HTML, SVG, MathML),
// and whether the text after an element is raw text. It keeps the stack of open elements with,
// for each name, where its elements lie in it, so that every tag is placed in constant time.
//
// Example: in `<div><svg></div><style>`, "</div>" closes the svg element with the div, so the
// style element is HTML (raw text); in `<svg></div><style>` no div is open, the end tag is
// dropped, and the style element is SVG (markup).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/element_table.h"
#include "check/foreign_content.h"

namespace bidquill::html {

// How the tokenizer reads the text after a start tag.
enum class TextState : std::uint8_t { kData, kRcdata, kRawText, kScriptData, kPlainText };

// What the attributes of a start tag tell the tree builder.
struct TagFacts {
  bool selfClosing = false;
  bool fontWithPresentation = false;  // a color, face or size attribute
  bool htmlEncoding = false;          // encoding="text/html" or "application/xhtml+xml"
  bool hiddenInput = false;           // type="hidden"
};

struct Placement {
  bool inserted = false;  // false: the tree builder drops the tag
  Namespace ns = Namespace::kHtml;
  std::string_view name;  // as the element is named ("image" becomes "img")
  TextState text = TextState::kData;
  std::uint32_t kinds = 0;  // ElementKind bits of an HTML element
};

class TreeBuilder {
 public:
  TreeBuilder();

  // Defined here, so that the common case, a known HTML element in HTML content, costs no further
  // call.
  Placement StartTag(const Name& name, const TagFacts& facts) {
    if (!InForeignContent() && !inFrameset_) {
      const KnownElement known = KnownHtmlElement(name);
      if (known.number < kKnownElements && (known.kinds & kOwnStartRule) == 0) {
        return PlaceKnownHtml(name, known);
      }
    }
    return OtherStartTag(name, facts);
  }
  void EndTag(const Name& name) {
    if (InForeignContent()) {
      ForeignEndTag(name);
    } else {
      HtmlEndTag(name);
    }
  }
  // Text read in the data state (not raw text), and whether it holds more than whitespace.
  void Text(bool nonWhitespace);

  // Whether the current node is a foreign element, where "<![CDATA[" starts a CDATA section.
  bool InForeignContent() const { return !stack_.empty() && stack_.back().ns != Namespace::kHtml; }
  // The number of open elements.
  std::size_t Depth() const { return stack_.size(); }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // An open element, with the links that answer the tree builder's questions about the stack in
  // constant time: the element of the same key below it, and the topmost HTML element and scope
  // boundary at or below it.
  struct Entry {
    std::uint32_t key;
    std::uint32_t sameKeyBelow;
    std::uint32_t htmlAtOrBelow;
    std::uint32_t boundaryAtOrBelow;
    Namespace ns;
    Integration integration;
    bool annotationXml;
    std::uint8_t initial;  // InitialOf the name of an HTML element
  };

  static constexpr std::uint32_t kKeysPerName = 3;  // one for each namespace

  // What a name makes of an element in one foreign namespace.
  struct AsForeign {
    Integration integration = Integration::kNone;
    Integration withHtmlEncoding = Integration::kNone;  // with an HTML encoding attribute
    bool boundary = false;
    bool annotationXml = false;
  };
  // What the tree builder knows of a name it has seen: its first key, and what a start tag of it
  // does in foreign content, worked out when the name is added, so that a foreign start tag
  // costs one look-up of its name.
  struct NameFacts {
    std::uint32_t base = kNone;
    bool breaksOut = false;  // leaves foreign content
    bool font = false;       // leaves it with a color, face or size attribute
    AsForeign svg;
    AsForeign math;
  };

  // What a start tag of the name does in a foreign namespace.
  static AsForeign AsForeignOf(Namespace ns, std::string_view name);
  // The slot of the name in the table, or the empty slot its look-up ends at.
  std::size_t SlotOf(std::string_view name, std::uint64_t head) const;
  std::uint32_t BaseOf(const Name& name) const;
  // The facts of a name, added to the table when it is not yet there; valid until the next name
  // is added.
  const NameFacts& Named(const Name& name);
  const NameFacts& AddName(std::string_view name, std::uint64_t head, std::size_t slot);
  std::uint32_t KeyOf(Namespace ns, const Name& name) const;
  std::uint32_t TopmostOfKey(std::uint32_t key) const;
  std::uint32_t Topmost(Namespace ns, const Name& name) const;
  // A known HTML element whose start tag has no rule of its own, outside a frameset: most tags.
  Placement PlaceKnownHtml(const Name& name, KnownElement known) {
    if ((known.kinds & kTablePart) != 0 && topOfKey_[kTableElement] == kNone) {
      return {};
    }
    if ((known.kinds & kEndsFramesetOk) != 0) {
      framesetOk_ = false;
    }
    if ((known.kinds & kVoid) == 0) {
      PushEntry(known.number, Namespace::kHtml, Integration::kNone,
                (known.kinds & kScopeBoundary) != 0, false, InitialOf(name.text));
    }
    return {true, Namespace::kHtml, name.text, TextAfter(known.kinds), known.kinds};
  }
  static TextState TextAfter(std::uint32_t kinds);
  // An HTML element, with the look-up of its name that the caller has made.
  void PushHtml(const Name& name, KnownElement known);
  void PushForeign(Namespace ns, const NameFacts& named, bool htmlEncoding);
  // Opens an element; its links are set here. Defined here, since every element is opened so.
  void PushEntry(std::uint32_t key, Namespace ns, Integration integration, bool boundary,
                 bool annotationXml, std::uint8_t initial) {
    const auto index = static_cast<std::uint32_t>(stack_.size());
    const bool html = ns == Namespace::kHtml;
    const Entry* const below = stack_.empty() ? nullptr : &stack_.back();
    const std::uint32_t htmlBelow = below != nullptr ? below->htmlAtOrBelow : kNone;
    const std::uint32_t boundaryBelow = below != nullptr ? below->boundaryAtOrBelow : kNone;
    stack_.push_back({key, topOfKey_[key], html ? index : htmlBelow,
                      boundary ? index : boundaryBelow, ns, integration, annotationXml, initial});
    topOfKey_[key] = index;
    if (html) {
      ++openByInitial_[initial];
    }
  }
  // Closes the elements above the first `size`.
  void PopTo(std::size_t size) {
    while (stack_.size() > size) {
      const Entry& top = stack_.back();
      topOfKey_[top.key] = top.sameKeyBelow;
      if (top.ns == Namespace::kHtml) {
        --openByInitial_[top.initial];
      }
      stack_.pop_back();
    }
  }
  // Whether the current node is the known HTML element of that name.
  bool CurrentNodeIs(const Name& name) const {
    return !stack_.empty() && stack_.back().ns == Namespace::kHtml &&
           stack_.back().key < kKnownElements && IsKnownElementNamed(stack_.back().key, name);
  }
  // Whether the current node is a foreign element of that name.
  bool CurrentForeignNodeIs(const Name& name) const;
  bool HtmlRulesApply(const Name& name) const;
  // Every start tag but that of a known HTML element in HTML content without a rule of its own.
  Placement OtherStartTag(const Name& name, const TagFacts& facts);
  Placement HtmlStartTag(Name name, const TagFacts& facts);
  Placement OwnRuleStartTag(const Name& name, KnownElement known, const TagFacts& facts);
  Placement ForeignStartTag(const Name& name, const TagFacts& facts);
  void ForeignEndTag(const Name& name);
  Placement InFrameset(const Name& name);
  void HtmlEndTag(const Name& name);

  std::vector<Entry> stack_;
  // For each name of a start tag in foreign content or of an HTML element that is no known one,
  // its facts and first key (one for each namespace), in an open-addressing table of a power of two
  // slots, at most half full.
  struct NameSlot {
    std::string name;
    std::uint64_t head = 0;
    NameFacts facts;
  };
  std::vector<NameSlot> names_ = std::vector<NameSlot>(64);
  // The names of the table in the order they were added, so that a key tells its name: most end
  // tags in foreign content close the current node, which is seen without a look-up.
  struct AddedName {
    std::string text;
    std::uint64_t word;  // WordOf the text
  };
  std::vector<AddedName> namesInOrder_;
  std::size_t nameCount_ = 0;
  // Per key (the known HTML elements first): the stack index of its topmost element, or kNone.
  std::vector<std::uint32_t> topOfKey_ = std::vector<std::uint32_t>(kKnownElements, kNone);
  bool framesetOk_ = true;
  bool inFrameset_ = false;
  std::size_t framesetDepth_ = 0;
  // The roots of foreign content, added first: their start tags are placed without a look-up.
  NameFacts svg_;
  NameFacts math_;
  // How many open HTML elements have a name of each initial: an end tag whose initial none of
  // them shares closes nothing, which is seen without looking its name up (a page's stray end
  // tags, of table cells dropped outside a table say, are many). A name's initial is its first
  // letter's place in the alphabet; another first byte may share one, which costs a look-up.
  static constexpr std::size_t kInitials = 32;
  static std::uint8_t InitialOf(std::string_view name) {
    return static_cast<std::uint8_t>(name.front() & (kInitials - 1));
  }
  std::array<std::uint32_t, kInitials> openByInitial_{};
};

}  // namespace bidquill::html
