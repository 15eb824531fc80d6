#pragma once

// The character classes and comparisons in which HTML reads its names and keywords: ASCII only,
// without regard to case.

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace bidquill::html {

// The spaces that separate names and attributes: tab, LF, FF, CR and space.
inline bool IsSpace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

inline bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` starts with `lowerPrefix`, which is in lower case, in any case.
inline bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  return text.size() >= lowerPrefix.size() &&
         std::equal(lowerPrefix.begin(), lowerPrefix.end(), text.begin(),
                    [](char prefix, char c) { return prefix == Lower(c); });
}

// Whether two (short) names are the same, compared byte by byte without a call: names are
// compared on every tag.
constexpr bool Is(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

// The first bytes of `text`, at most eight, as one word, the first byte lowest and the rest zero:
// names of up to eight bytes are told apart by it and their length. Read as two overlapping
// four-byte words (or three single bytes for shorter text), without a loop over the bytes, since
// every tag name is packed so.
constexpr std::uint64_t WordOf(std::string_view text) {
  const auto byte = [text](std::size_t i) {
    return std::uint64_t{static_cast<unsigned char>(text[i])};
  };
  const auto fourBytes = [&byte](std::size_t i) {
    return byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24;
  };
  const std::size_t size = std::min<std::size_t>(text.size(), 8);
  if (size >= 4) {
    // The two words overlap where the text is shorter than eight bytes; they agree there.
    return fourBytes(0) | fourBytes(size - 4) << (8 * (size - 4));
  }
  if (size == 0) {
    return 0;
  }
  return byte(0) | byte(size / 2) << (8 * (size / 2)) | byte(size - 1) << (8 * (size - 1));
}

// A tag name as the scanner read it (in lower case), with WordOf its bytes: the tables look names
// up by the word, which tells names of up to eight bytes apart (a lowered name holds no NUL byte),
// so that a tag's name is read once.
struct Name {
  std::string_view text;
  std::uint64_t word = 0;

  constexpr Name() = default;
  constexpr explicit Name(std::string_view name) : text(name), word(WordOf(name)) {}
  constexpr Name(std::string_view name, std::uint64_t wordOfName) : text(name), word(wordOfName) {}

  // Whether this is the name `other`: for names of up to eight bytes, their sizes and words tell.
  constexpr bool Is(const Name& other) const {
    return text.size() == other.text.size() && word == other.word &&
           (text.size() <= 8 || html::Is(text, other.text));
  }
  // The same for a (lower-case) name written in the code: its size is compared first, so that most
  // names are told apart before its word is made (making it first costs the typical page 15%).
  constexpr bool Is(std::string_view other) const {
    return text.size() == other.size() && word == WordOf(other) &&
           (other.size() <= 8 || html::Is(text, other));
  }
};

}  // namespace bidquill::html
