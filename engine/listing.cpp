/*
 * Spells a packed colour as an HTML code through a digit table.
 */
#include "engine/listing.h"

namespace bidquill {

std::string ColorToHtml(std::uint32_t color) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string code = "#";
  // Lowest byte first, so red leads: 0x00FF8000 gives #0080FF.
  for (int shift : {0, 8, 16}) {
    const std::uint32_t component = (color >> shift) & 0xFFu;
    code += kHexDigits[component >> 4];
    code += kHexDigits[component & 0xFu];
  }
  return code;
}

}  // namespace bidquill
