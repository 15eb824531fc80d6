/*
 * Converts text between UTF-8 and the ANSI code page by way of UTF-16, since the Windows calls
 * translate only to or from wide text. Both directions chain Wide and Narrow with the two code
 * pages swapped.
 */
#include <windows.h>

#include <climits>
#include <string>

#include "inventory/system_text.h"

namespace bidquill {
namespace {

std::wstring Wide(std::string_view text, UINT codePage) {
  // The calls take int lengths and reject a length of 0, so empty text, and text too long for an
  // int, gives an empty result.
  if (text.empty() || text.size() > INT_MAX) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& wide, UINT codePage) {
  if (wide.empty()) {
    return {};
  }
  const int size = static_cast<int>(wide.size());
  // The first call only measures. Because the size is passed explicitly, no terminating zero is
  // counted or written.
  const int length =
      ::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace

std::string SystemTextFromUtf8(std::string_view utf8) {
  return Narrow(Wide(utf8, CP_UTF8), CP_ACP);
}

void AssignSystemText(std::string& text, std::string_view utf8) {
  text = SystemTextFromUtf8(utf8);
}

std::string Utf8FromSystemText(std::string_view text) {
  return Narrow(Wide(text, CP_ACP), CP_UTF8);
}

}  // namespace bidquill
