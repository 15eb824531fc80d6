#include "check/element_table.h"

#include <array>
#include <cstddef>

namespace bidquill::html {
namespace {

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
    {"body", kBreaksOut | kEndsFramesetOk},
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
    {"frame", kVoid | kActive},
    {"frameset", kActive},
    {"h1", kBreaksOut},
    {"h2", kBreaksOut},
    {"h3", kBreaksOut},
    {"h4", kBreaksOut},
    {"h5", kBreaksOut},
    {"h6", kBreaksOut},
    {"head", kBreaksOut},
    {"hr", kVoid | kBreaksOut | kEndsFramesetOk},
    {"html", kScopeBoundary},
    {"i", kBreaksOut},
    {"iframe", kEndsFramesetOk | kActive | kRawText},
    {"img", kVoid | kBreaksOut | kEndsFramesetOk},
    {"input", kVoid | kActive},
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
static_assert(std::size(kEntries) <= kKnownElements);

// An open-addressing table of the entries, built while compiling: one look-up is a hash of the
// (short) name and, mostly, one comparison.
constexpr std::size_t kSlots = 1024;
constexpr std::uint8_t kEmpty = 0xFF;
constexpr std::size_t kLongest = 10;  // "blockquote"

constexpr std::size_t Hash(std::string_view name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return hash % kSlots;
}

constexpr std::array<std::uint8_t, kSlots> BuildSlots() {
  std::array<std::uint8_t, kSlots> slots{};
  for (std::uint8_t& slot : slots) {
    slot = kEmpty;
  }
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    std::size_t slot = Hash(kEntries[i].name);
    while (slots[slot] != kEmpty) {
      slot = (slot + 1) % kSlots;
    }
    slots[slot] = static_cast<std::uint8_t>(i);
  }
  return slots;
}

constexpr std::array<std::uint8_t, kSlots> kSlotsTable = BuildSlots();

// A name of at most 16 bytes as two words, zero-padded, to compare without a call.
struct Packed {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  bool operator==(const Packed&) const = default;
};

constexpr Packed Pack(std::string_view name) {
  Packed packed;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(name[i]));
    (i < 8 ? packed.low : packed.high) |= byte << (8 * (i % 8));
  }
  return packed;
}

constexpr std::array<Packed, std::size(kEntries)> kPackedNames = [] {
  std::array<Packed, std::size(kEntries)> packed{};
  for (std::size_t i = 0; i < packed.size(); ++i) {
    packed[i] = Pack(kEntries[i].name);
  }
  return packed;
}();

}  // namespace

KnownElement KnownHtmlElement(std::string_view name) {
  if (name.empty() || name.size() > kLongest) {
    return {kKnownElements, 0};
  }
  const Packed packed = Pack(name);
  for (std::size_t slot = Hash(name); kSlotsTable[slot] != kEmpty; slot = (slot + 1) % kSlots) {
    if (kPackedNames[kSlotsTable[slot]] == packed) {
      return {kSlotsTable[slot], kEntries[kSlotsTable[slot]].kinds};
    }
  }
  return {kKnownElements, 0};
}

}  // namespace bidquill::html
