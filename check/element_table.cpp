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

// An open-addressing table of the entries, by a hash of a name's length and a few of its bytes:
// one look-up is a few byte reads and, mostly, one comparison.
class Table {
 public:
  Table() {
    slots_.fill(kEmpty);
    for (std::uint32_t i = 0; i < std::size(kEntries); ++i) {
      std::size_t slot = Hash(kEntries[i].name);
      while (slots_[slot] != kEmpty) {
        slot = (slot + 1) % kSlots;
      }
      slots_[slot] = static_cast<std::uint8_t>(i);
    }
  }

  KnownElement Find(std::string_view name) const {
    if (name.empty() || name.size() > kLongest) {
      return {kKnownElements, 0};
    }
    for (std::size_t slot = Hash(name); slots_[slot] != kEmpty; slot = (slot + 1) % kSlots) {
      const Entry& entry = kEntries[slots_[slot]];
      if (entry.name == name) {
        return {slots_[slot], entry.kinds};
      }
    }
    return {kKnownElements, 0};
  }

 private:
  static constexpr std::size_t kSlots = 512;
  static constexpr std::uint8_t kEmpty = 0xFF;
  static constexpr std::size_t kLongest = 10;  // "blockquote"

  static std::size_t Hash(std::string_view name) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
    return (name.size() * 131 + byte(0) * 31 + byte(name.size() - 1) * 7 + byte(name.size() / 2)) %
           kSlots;
  }

  std::array<std::uint8_t, kSlots> slots_;
};

}  // namespace

KnownElement KnownHtmlElement(std::string_view name) {
  static const Table table;
  return table.Find(name);
}

}  // namespace bidquill::html
