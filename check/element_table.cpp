/*
 * Maps an element name to a number and a set of kind bits through a hash table that the compiler
 * fills from one list of entries. A look-up packs the name into two words, hashes them to a slot
 * and steps forward until it meets the same words or an empty slot. An entry's position in the
 * list is its number, which leads back to the name without a search. The tables are constants, so
 * no set-up call is needed.
 */
#include "check/element_table.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "check/html_text.h"

namespace bidquill::html {
namespace {

// The look-up accepts entries in any order, but moving one changes its element's number. Were a
// name listed twice, the first entry would be the one found.
struct Entry {
  std::string_view name;
  std::uint32_t kinds;
};

// Scripting is on, as in a browser, so noscript holds raw text.
constexpr Entry kEntries[] = {
    {"applet", kEndsFramesetOk | kScopeBoundary | kActive},
    {"area", kVoid | kEndsFramesetOk},
    {"b", kBreaksOut},
    {"base", kVoid | kActive},
    {"basefont", kVoid},
    {"bgsound", kVoid},
    {"big", kBreaksOut},
    {"blockquote", kBreaksOut},
    {"body", kBreaksOut | kEndsFramesetOk | kOwnStartRule},
    {"br", kVoid | kBreaksOut | kEndsFramesetOk},
    {"button", kEndsFramesetOk | kActive},
    {"caption", kTablePart | kScopeBoundary},
    {"center", kBreaksOut},
    {"code", kBreaksOut},
    {"col", kVoid | kTablePart},
    {"colgroup", kTablePart},
    {"dd", kBreaksOut | kEndsFramesetOk},
    {"div", kBreaksOut},
    {"dl", kBreaksOut},
    {"dt", kBreaksOut | kEndsFramesetOk},
    {"em", kBreaksOut},
    {"embed", kVoid | kBreaksOut | kEndsFramesetOk | kActive},
    {"form", kActive},
    {"frame", kVoid | kActive | kOwnStartRule},
    {"frameset", kActive | kOwnStartRule},
    {"h1", kBreaksOut},
    {"h2", kBreaksOut},
    {"h3", kBreaksOut},
    {"h4", kBreaksOut},
    {"h5", kBreaksOut},
    {"h6", kBreaksOut},
    {"head", kBreaksOut | kOwnStartRule},
    {"hr", kVoid | kBreaksOut | kEndsFramesetOk},
    {"html", kScopeBoundary | kOwnStartRule},
    {"i", kBreaksOut},
    {"iframe", kEndsFramesetOk | kActive | kRawText},
    {"img", kVoid | kBreaksOut | kEndsFramesetOk},
    {"input", kVoid | kActive | kOwnStartRule},
    {"keygen", kVoid | kEndsFramesetOk | kActive},
    {"li", kBreaksOut | kEndsFramesetOk},
    {"link", kVoid},
    {"listing", kBreaksOut | kEndsFramesetOk},
    {"marquee", kEndsFramesetOk | kScopeBoundary},
    {"menu", kBreaksOut},
    {"meta", kVoid | kBreaksOut},
    {"nobr", kBreaksOut},
    {"noembed", kRawText},
    {"noframes", kRawText},
    {"noscript", kRawText},
    {"object", kEndsFramesetOk | kScopeBoundary | kActive},
    {"ol", kBreaksOut},
    {"p", kBreaksOut},
    {"param", kVoid},
    {"plaintext", kPlainText},
    {"portal", kActive},
    {"pre", kBreaksOut | kEndsFramesetOk},
    {"ruby", kBreaksOut},
    {"s", kBreaksOut},
    {"script", kActive | kScriptData},
    {"select", kEndsFramesetOk | kActive},
    {"small", kBreaksOut},
    {"source", kVoid},
    {"span", kBreaksOut},
    {"strike", kBreaksOut},
    {"strong", kBreaksOut},
    {"style", kRawText},
    {"sub", kBreaksOut},
    {"sup", kBreaksOut},
    {"table", kBreaksOut | kEndsFramesetOk | kScopeBoundary},
    {"tbody", kTablePart},
    {"td", kTablePart | kScopeBoundary},
    {"template", kScopeBoundary},
    {"textarea", kEndsFramesetOk | kActive | kRcdata},
    {"tfoot", kTablePart},
    {"th", kTablePart | kScopeBoundary},
    {"thead", kTablePart},
    {"title", kRcdata},
    {"tr", kTablePart},
    {"track", kVoid},
    {"tt", kBreaksOut},
    {"u", kBreaksOut},
    {"ul", kBreaksOut},
    {"var", kBreaksOut},
    {"wbr", kVoid | kEndsFramesetOk},
    {"xmp", kEndsFramesetOk | kRawText},
};
// Keeps each position below kKnownElements, which stands for "not known" in a result.
static_assert(std::size(kEntries) <= kKnownElements);

// A name of at most 16 bytes as two words, zero-padded: compared without a call, and hashed with
// one multiplication.
struct Packed {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  bool operator==(const Packed&) const = default;
};

// "blockquote" becomes the words of "blockquo" and "te". The length is tested first because
// substr(8) throws on a name shorter than eight bytes.
constexpr Packed Pack(std::string_view name) {
  return {WordOf(name), name.size() > 8 ? WordOf(name.substr(8)) : 0};
}

// An open-addressing table of the entries, built while compiling: one look-up is a
// multiplication and, mostly, one comparison.
constexpr std::size_t kSlotBits = 8;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
constexpr std::uint8_t kEmpty = 0xFF;
// Must grow with a longer entry, which would otherwise be turned away before the search, but not
// past the 16 bytes a Packed holds.
constexpr std::size_t kLongest = 10;  // "blockquote"
// More than half the slots stay empty, so a probe for an unlisted name reaches an empty one and
// stops. It also keeps entry positions below kEmpty.
static_assert(std::size(kEntries) < kSlots / 2);

constexpr std::size_t SlotOf(const Packed& name) {
  constexpr std::uint64_t kOdd = 0x9E37'79B9'7F4A'7C15u;  // 2^64 divided by the golden ratio
  // The shift by 56 leaves the product's top eight bits, a slot from 0 to 255.
  return static_cast<std::size_t>(((name.low ^ (name.high * kOdd)) * kOdd) >> (64 - kSlotBits));
}

struct Slot {
  Packed name;
  std::uint8_t entry = kEmpty;
  std::uint32_t kinds = 0;
};

constexpr std::array<Slot, kSlots> kSlotTable = [] {
  std::array<Slot, kSlots> slots{};
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    const Packed name = Pack(kEntries[i].name);
    std::size_t slot = SlotOf(name);
    // A taken slot pushes the entry to the next one, from 255 round to 0; the look-up must step
    // the same way to find it.
    while (slots[slot].entry != kEmpty) {
      slot = (slot + 1) % kSlots;
    }
    slots[slot] = {name, static_cast<std::uint8_t>(i), kEntries[i].kinds};
  }
  return slots;
}();

}  // namespace

KnownElement KnownHtmlElement(std::string_view name) {
  if (name.empty() || name.size() > kLongest) {
    return {kKnownElements, 0};
  }
  const Packed packed = Pack(name);
  for (std::size_t slot = SlotOf(packed); kSlotTable[slot].entry != kEmpty;
       slot = (slot + 1) % kSlots) {
    // Different names can share a probe path, so both words are compared before a slot counts as
    // found.
    if (kSlotTable[slot].name == packed) {
      return {kSlotTable[slot].entry, kSlotTable[slot].kinds};
    }
  }
  return {kKnownElements, 0};
}

// Indexes the list unchecked: pass only a number that KnownHtmlElement gave for a name it found,
// not kKnownElements.
std::string_view KnownElementName(std::uint32_t number) {
  return kEntries[number].name;
}

}  // namespace bidquill::html
