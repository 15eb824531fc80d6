#pragma once

// What the tree builder and the check know of each HTML element they treat in a special way,
// found with one look-up per tag: a number for it, and its kinds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check/html_text.h"

namespace bidquill::html {

enum ElementKind : std::uint32_t {
  kVoid = 1u << 0,            // no content: never open
  kTablePart = 1u << 1,       // dropped outside a table
  kEndsFramesetOk = 1u << 2,  // after it, a frameset is dropped
  kBreaksOut = 1u << 3,       // ends foreign content
  kScopeBoundary = 1u << 4,   // ends the scope an end tag looks in
  kActive = 1u << 5,          // runs or loads something a marketplace refuses
  kRcdata = 1u << 6,          // text with references, up to its end tag
  kRawText = 1u << 7,         // text up to its end tag
  kScriptData = 1u << 8,      // a script's text
  kPlainText = 1u << 9,       // text to the page's end
  kOwnStartRule = 1u << 10,   // its start tag is placed by a rule of its own
};

struct KnownElement {
  std::uint32_t number;  // below kKnownElements
  std::uint32_t kinds;   // ElementKind bits
};

inline constexpr std::uint32_t kKnownElements = 128;

// The number of the table element: a table part is dropped while no table is open, which the tree
// builder asks of most tags of a page of table rows.
inline constexpr std::uint32_t kTableElement = 68;

// A name of at most 16 bytes as two words, zero-padded: compared without a call, and hashed with
// one multiplication.
struct Packed {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  bool operator==(const Packed&) const = default;
};

// The longest name of a known element ("blockquote").
inline constexpr std::size_t kLongestKnownElement = 10;

namespace detail {

// An open-addressing table of the known elements, built while compiling: one look-up is a
// multiplication and, mostly, one comparison. It is declared here so that a tag's look-up is made
// in place.
inline constexpr std::size_t kKnownSlotBits = 8;
inline constexpr std::size_t kKnownSlots = std::size_t{1} << kKnownSlotBits;
inline constexpr std::uint8_t kNoKnownSlot = 0xFF;

struct KnownSlot {
  Packed name;
  std::uint8_t entry = kNoKnownSlot;
  std::uint32_t kinds = 0;
};

constexpr std::size_t KnownSlotOf(const Packed& name) {
  constexpr std::uint64_t kOdd = 0x9E37'79B9'7F4A'7C15u;  // 2^64 divided by the golden ratio
  return static_cast<std::size_t>(((name.low ^ (name.high * kOdd)) * kOdd) >>
                                  (64 - kKnownSlotBits));
}

extern const std::array<KnownSlot, kKnownSlots> kKnownSlotTable;
// The names of the known elements by number.
extern const std::array<Packed, kKnownElements> kKnownNames;

inline KnownElement KnownByPacked(const Packed& packed) {
  for (std::size_t slot = KnownSlotOf(packed); kKnownSlotTable[slot].entry != kNoKnownSlot;
       slot = (slot + 1) % kKnownSlots) {
    if (kKnownSlotTable[slot].name == packed) {
      return {kKnownSlotTable[slot].entry, kKnownSlotTable[slot].kinds};
    }
  }
  return {kKnownElements, 0};
}

}  // namespace detail

// The facts of an HTML element by its lower-case name; {kKnownElements, 0} for any other.
KnownElement KnownHtmlElement(std::string_view name);
KnownElement KnownLongHtmlElement(std::string_view name);  // a name of more than eight bytes

// The same for a name read from a tag, looked up in place: most tag names are short.
inline KnownElement KnownHtmlElement(const Name& name) {
  return name.text.size() <= 8 ? detail::KnownByPacked({name.word, 0})
                               : KnownLongHtmlElement(name.text);
}

// Whether the known element of that number has the name.
bool IsKnownElementNamed(std::uint32_t number, const Name& name);

// The name of a known element by its number (below kKnownElements).
std::string_view KnownElementName(std::uint32_t number);

}  // namespace bidquill::html
