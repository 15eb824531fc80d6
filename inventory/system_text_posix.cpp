#include "inventory/system_text.h"
#include "inventory/utf8.h"

namespace bidquill {

std::string SystemTextFromUtf8(std::string_view utf8) {
  // The files' readers give well-formed UTF-8 only, which is the system's text as it stands.
  return std::string(utf8);
}

void AssignSystemText(std::string& text, std::string_view utf8) {
  text.assign(utf8);
}

std::string Utf8FromSystemText(std::string_view text) {
  return ValidUtf8(text);
}

}  // namespace bidquill
