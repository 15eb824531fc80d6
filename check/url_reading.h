#pragma once

// The start of an address read as the URL standard's parser reads it: C0 controls and spaces at
// either end are dropped, and tabs and line breaks anywhere, before the scheme is looked at.
//
// Example: " java\tscript:x" has the scheme "javascript"; "data:Image/SVG+xml;base64,..." has the
// scheme "data" and the media type "image/svg+xml".

#include <string>
#include <string_view>

namespace bidquill::html {

struct AddressStart {
  std::string scheme;     // in lower case; empty when the address has none (a relative one)
  std::string mediaType;  // of a data: address, in lower case, without its parameters
};

AddressStart ReadAddressStart(std::string_view address);

// Whether the address runs a script when followed: javascript: and vbscript:.
bool RunsScript(const AddressStart& start);

// Whether a data: address holds something a browser may run: anything but an image, and SVG
// images, which can hold scripts.
bool IsActiveData(const AddressStart& start);

}  // namespace bidquill::html
