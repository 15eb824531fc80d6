/*
 * Produces well-formed UTF-8 from two kinds of input: Windows-1252 bytes, each mapped to one code
 * point, and supposed UTF-8, whose valid sequences are copied and whose stray bytes are replaced.
 */
#include "inventory/utf8.h"

#include "check/character_references.h"
#include "check/page_encoding.h"

namespace bidquill {
namespace {

// The characters of Windows-1252 from 0x80 to 0x9F; the rest are Latin-1.
constexpr std::uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      out += byte;
    } else if (code < 0xA0) {
      // Byte 0x80 reads entry 0, U+20AC, which takes three bytes in UTF-8; the reserved eighth is
      // therefore only an estimate, and the string grows if needed.
      html::AppendUtf8(out, kWindows1252High[code - 0x80]);
    } else {
      html::AppendUtf8(out, code);
    }
  }
  return out;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = Utf8SequenceAt(bytes, at);
    if (length == 0) {
      html::AppendUtf8(out, 0xFFFD);
      // Only one byte is skipped, so a valid character right after a broken sequence is still
      // found.
      ++at;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

}  // namespace bidquill
