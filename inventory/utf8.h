#pragma once

// UTF-8 and the other encodings the listing files and tables come in. (Checking UTF-8 is
// check/page_encoding.h's: IsValidUtf8, Utf8SequenceAt; writing a code point as UTF-8 is
// check/character_references.h's: html::AppendUtf8.)

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bidquill {

// Windows-1252 text as UTF-8. The five bytes that code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the control characters of the same number, as Windows converts them.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-8 with every byte that is not part of a well-formed sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view bytes);

}  // namespace bidquill
