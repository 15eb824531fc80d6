#include "check/url_reading.h"

#include "check/html_text.h"

namespace bidquill::html {
namespace {

bool IsControlOrSpace(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

bool IsTabOrNewline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

// Media types of interest are short: a longer one is no image type.
constexpr std::size_t kLongestMediaType = 128;

}  // namespace

AddressStart ReadAddressStart(std::string_view address) {
  std::size_t at = 0;
  while (at < address.size() && IsControlOrSpace(address[at])) {
    ++at;
  }
  // The scheme is found first and written out only when there is one: most addresses in a page
  // are relative, or have a short scheme.
  const std::size_t schemeStart = at;
  bool empty = true;
  for (; at < address.size(); ++at) {
    const char c = address[at];
    if (IsTabOrNewline(c)) {
      continue;
    }
    if (c == ':' && !empty) {
      break;
    }
    const char lower = Lower(c);
    const bool letter = lower >= 'a' && lower <= 'z';
    if (!(letter || (!empty && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) {
      return {};
    }
    empty = false;
  }
  if (at == address.size()) {
    return {};
  }
  AddressStart start;
  for (std::size_t i = schemeStart; i < at; ++i) {
    if (!IsTabOrNewline(address[i])) {
      start.scheme += Lower(address[i]);
    }
  }
  if (start.scheme == "data") {
    // The media type runs to ";" or ",", without whitespace at its ends.
    for (++at; at < address.size() && address[at] != ',' && address[at] != ';' &&
               start.mediaType.size() < kLongestMediaType;
         ++at) {
      if (!IsTabOrNewline(address[at])) {
        start.mediaType += Lower(address[at]);
      }
    }
    while (!start.mediaType.empty() && IsSpace(start.mediaType.back())) {
      start.mediaType.pop_back();
    }
    std::size_t lead = 0;
    while (lead < start.mediaType.size() && IsSpace(start.mediaType[lead])) {
      ++lead;
    }
    start.mediaType.erase(0, lead);
  }
  return start;
}

bool RunsScript(const AddressStart& start) {
  return start.scheme == "javascript" || start.scheme == "vbscript";
}

bool IsActiveData(const AddressStart& start) {
  return start.scheme == "data" &&
         (!start.mediaType.starts_with("image/") || start.mediaType == "image/svg+xml");
}

}  // namespace bidquill::html
