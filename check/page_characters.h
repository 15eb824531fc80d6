#pragma once

// How the bytes of a page become the characters a browser, and the source window, show: the
// length of each character, the line breaks, and where a byte offset is in lines and columns.

#include <cstddef>
#include <string_view>
#include <vector>

#include "check/stop_poll.h"

namespace bidquill {

// The ways an encoding cuts bytes into characters.
enum class CharacterForm {
  kSingleByte,  // one byte, one character (windows-1252, ISO 8859, KOI8 and the like)
  kUtf8,        // a well-formed sequence is one character, every other byte one of its own
  kShiftJis,    // a lead byte 0x81-0x9F or 0xE0-0xFC takes the next byte with it
  kEucJp,       // 0x8E and 0xA1-0xFE take one more byte, 0x8F two more
  kDoubleByte,  // a lead byte 0x81-0xFE takes the next byte with it (GBK, Big5, EUC-KR)
  kGb18030,     // as kDoubleByte, but a digit after the lead byte makes a four-byte character
  kUtf16Le,     // two bytes a unit, low byte first; a surrogate pair is one character
  kUtf16Be,
};

// The form of an encoding named as PageEncoding names it (case does not matter); encodings not
// known here count as single-byte.
CharacterForm FormOfEncoding(std::string_view encoding);

// The length in bytes of the character that starts at bytes[at] (at < size); a lead byte
// without the bytes it needs stands alone.
std::size_t CharacterLength(CharacterForm form, std::string_view bytes, std::size_t at);

// The number of bytes of a byte-order mark at the start that the reader drops, as the source
// window does: 3 for UTF-8, 2 for UTF-16, else 0.
std::size_t DroppedMark(CharacterForm form, std::string_view bytes);

// A place in the page as the source window shows it, both counted from 1: lines are ended by
// CR LF, a lone CR, a lone LF and (in UTF-8 and UTF-16) U+2029; columns count characters, so
// that a character outside the Basic Multilingual Plane is one column, as is every stray byte.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;

  bool operator==(const TextPosition&) const = default;
};

// The positions of byte offsets, which must be in ascending order and at most the page's size,
// found in one pass over the page up to the last of them. An offset inside a character or inside
// a CR LF pair counts as the start of it.
std::vector<TextPosition> PositionsOf(std::string_view page, CharacterForm form,
                                      const std::vector<std::size_t>& offsets,
                                      StopPoll& poll = StopPoll::None());

// Where the page goes past `limit` characters: the offset of its character number limit + 1, or
// the page's size when it has no more than `limit`.
std::size_t OffsetAfterCharacters(std::string_view page, CharacterForm form, std::size_t limit);

// The number of characters of the page.
std::size_t CharacterCount(std::string_view page, CharacterForm form,
                           StopPoll& poll = StopPoll::None());

}  // namespace bidquill
