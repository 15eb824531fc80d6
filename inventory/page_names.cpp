/*
 * Turns the texts wanted as page names into distinct file names. SafeFileNamePart replaces
 * forbidden bytes, cuts, trims and then looks for device names, in that order, since each step can
 * change what the next one sees. PageFileNames falls back on the row number when nothing is left
 * of a text, and settles clashes through one set of the lower-cased names it has given so far.
 */
#include "inventory/page_names.h"

#include <unordered_set>

#include "check/page_encoding.h"
#include "inventory/ascii_case.h"
#include "inventory/utf8.h"

namespace bidquill {
namespace {

// Only the stem decides, so "NUL.txt" matches as "nul", while "com10" does not: its last two bytes
// are no superscript digit.
bool IsDeviceName(std::string_view name) {
  // The part before the first dot, without the spaces Windows ignores after it.
  std::string stem = AsciiLowered(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') {
    stem.pop_back();
  }
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul" || stem == "conin$" ||
      stem == "conout$") {
    return true;
  }
  if (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt"))) {
    return stem[3] >= '0' && stem[3] <= '9';
  }
  // COM and LPT with a superscript digit (¹ ² ³) are device names too.
  if (stem.size() == 5 && (stem.starts_with("com") || stem.starts_with("lpt"))) {
    const std::string_view digit = std::string_view(stem).substr(3);
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
  }
  return false;
}

bool IsEdge(char byte) {
  return byte == ' ' || byte == '.' || byte == '\t';
}

}  // namespace

std::string SafeFileNamePart(std::string_view utf8) {
  std::string name;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      const bool forbidden = byte < 0x20 || byte == 0x7F || byte == '<' || byte == '>' ||
                             byte == ':' || byte == '"' || byte == '/' || byte == '\\' ||
                             byte == '|' || byte == '?' || byte == '*';
      name += forbidden ? '_' : static_cast<char>(byte);
      ++at;
      continue;
    }
    const std::size_t length = Utf8SequenceAt(utf8, at);
    if (length == 0) {
      // Moving on by a single byte gives each byte of a damaged sequence its own "_" and keeps a
      // valid character that follows.
      name += '_';
      ++at;
      continue;
    }
    // The C1 control characters (U+0080 to U+009F) are no better in a name than the others.
    if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(utf8[at + 1]) < 0xA0) {
      name += '_';
    } else {
      name.append(utf8.substr(at, length));
    }
    at += length;
  }
  // Cut to the longest whole characters that fit.
  if (name.size() > kMaxNameBytes) {
    // The name is well-formed by now, so no length here is 0 and the loop ends. After 119 ASCII
    // bytes a two-byte character would reach 121, so keep stays at 119.
    std::size_t keep = 0;
    while (keep < name.size()) {
      const std::size_t length = Utf8SequenceAt(name, keep);
      if (keep + length > kMaxNameBytes) {
        break;
      }
      keep += length;
    }
    name.resize(keep);
  }
  // Trimming follows the cut, which can leave a space or dot at the new end.
  std::size_t first = 0;
  while (first < name.size() && IsEdge(name[first])) {
    ++first;
  }
  std::size_t last = name.size();
  while (last > first && IsEdge(name[last - 1])) {
    --last;
  }
  name = name.substr(first, last - first);
  if (!name.empty() && IsDeviceName(name)) {
    name += '_';
  }
  return name;
}

std::vector<std::string> PageFileNames(const std::vector<std::string>& wanted,
                                       const std::vector<std::size_t>& rows) {
  std::vector<std::string> names;
  names.reserve(wanted.size());
  std::unordered_set<std::string> taken;
  taken.reserve(wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    std::string base = SafeFileNamePart(wanted[i]);
    if (base.empty()) {
      base = "row-" + std::to_string(rows[i]);
    }
    std::string name = base;
    // The number is added to base, not to the last try: "a", "A", "a" give "a", "A-2", "a-3", as
    // "a-2" is taken by then.
    for (std::size_t number = 2; !taken.insert(AsciiLowered(name)).second; ++number) {
      name = base + "-" + std::to_string(number);
    }
    names.push_back(name + ".html");
  }
  return names;
}

}  // namespace bidquill
