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

  // Defined here, so that the common case, HTML content, costs no further call.
  Placement StartTag(std::string_view name, const TagFacts& facts) {
    return InForeignContent() ? ForeignStartTag(name, facts) : HtmlStartTag(name, facts);
  }
  void EndTag(std::string_view name) {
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
  struct Entry {
    std::uint32_t key;
    Namespace ns;
    Integration integration;
    // Two bits of one byte, so that an entry, with the initial, still fits a word.
    bool boundary : 1;
    bool annotationXml : 1;
    std::uint8_t initial = 0;  // InitialOf the name of an HTML element
  };

  static constexpr std::uint32_t kNone = UINT32_MAX;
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
  std::uint32_t BaseOf(std::string_view name) const;
  // The facts of a name, added to the table when it is not yet there; valid until the next name
  // is added.
  const NameFacts& Named(std::string_view name);
  const NameFacts& AddName(std::string_view name, std::uint64_t head, std::size_t slot);
  std::uint32_t KeyOf(Namespace ns, std::string_view name) const;
  std::uint32_t TopmostOfKey(std::uint32_t key) const;
  std::uint32_t Topmost(Namespace ns, std::string_view name) const;
  // An HTML element, with the look-up of its name that the caller has made.
  void PushHtml(std::string_view name, KnownElement known);
  void PushForeign(Namespace ns, const NameFacts& named, bool htmlEncoding);
  // The entry is taken by value: built field by field just before, it is then read from
  // registers rather than from memory written a byte at a time.
  void PushEntry(Entry entry);
  void PopTo(std::size_t size);
  // Whether the current node is the known HTML element of that name.
  bool CurrentNodeIs(std::string_view name) const;
  // Whether the current node is a foreign element of that name.
  bool CurrentForeignNodeIs(std::string_view name) const;
  bool HtmlRulesApply(std::string_view name) const;
  Placement HtmlStartTag(std::string_view name, const TagFacts& facts);
  Placement ForeignStartTag(std::string_view name, const TagFacts& facts);
  void ForeignEndTag(std::string_view name);
  Placement InFrameset(std::string_view name);
  void HtmlEndTag(std::string_view name);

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
  std::vector<std::string> namesInOrder_;
  std::size_t nameCount_ = 0;
  // Per key (the known HTML elements first): the stack indexes of its elements, ascending.
  std::vector<std::vector<std::uint32_t>> positions_ =
      std::vector<std::vector<std::uint32_t>>(kKnownElements);
  std::vector<std::uint32_t> boundaries_;    // stack indexes of scope boundaries, ascending
  std::vector<std::uint32_t> htmlElements_;  // stack indexes of HTML elements, ascending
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
