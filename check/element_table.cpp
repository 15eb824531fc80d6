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
static_assert(std::size(kEntries) <= kKnownElements);
static_assert(kEntries[kTableElement].name == "table");

// "blockquote" becomes the words of "blockquo" and "te". The length is tested first because
// substr(8) throws on a name shorter than eight bytes.
constexpr Packed Pack(std::string_view name) {
  return {WordOf(name), name.size() > 8 ? WordOf(name.substr(8)) : 0};
}

static_assert(std::size(kEntries) < detail::kKnownSlots / 2);

}  // namespace

namespace detail {

constinit const std::array<KnownSlot, kKnownSlots> kKnownSlotTable = [] {
  std::array<KnownSlot, kKnownSlots> slots{};
  for (KnownSlot& slot : slots) {
    slot.entry = kNoKnownSlot;
  }
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    const Packed name = Pack(kEntries[i].name);
    std::size_t slot = KnownSlotOf(name);
    while (slots[slot].entry != kNoKnownSlot) {
      slot = (slot + 1) % kKnownSlots;
    }
    slots[slot] = {name, static_cast<std::uint8_t>(i), kEntries[i].kinds};
  }
  return slots;
}();

constinit const std::array<Packed, kKnownElements> kKnownNames = [] {
  std::array<Packed, kKnownElements> names{};
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    names[i] = Pack(kEntries[i].name);
  }
  return names;
}();

}  // namespace detail

KnownElement KnownHtmlElement(std::string_view name) {
  if (name.size() > 8) {
    return KnownLongHtmlElement(name);
  }
  return KnownHtmlElement({name, WordOf(name)});
}

KnownElement KnownLongHtmlElement(std::string_view name) {
  if (name.size() > kLongestKnownElement) {
    return {kKnownElements, 0};
  }
  return detail::KnownByPacked(Pack(name));
}

bool IsKnownElementNamed(std::uint32_t number, const Name& name) {
  return name.text.size() <= 8 ? detail::kKnownNames[number] == Packed{name.word, 0}
                               : detail::kKnownNames[number] == Pack(name.text);
}

// Indexes the list unchecked: pass only a number that KnownHtmlElement gave for a name it found,
// not kKnownElements.
std::string_view KnownElementName(std::uint32_t number) {
  return kEntries[number].name;
}

}  // namespace bidquill::html
