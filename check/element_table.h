#pragma once

// What the tree builder and the check know of each HTML element they treat in a special way,
// found with one look-up per tag: a number for it, and its kinds.

#include <cstdint>
#include <string_view>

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

// The facts of an HTML element by its lower-case name; {kKnownElements, 0} for any other.
KnownElement KnownHtmlElement(std::string_view name);

// The name of a known element by its number (below kKnownElements).
std::string_view KnownElementName(std::uint32_t number);

}  // namespace bidquill::html
