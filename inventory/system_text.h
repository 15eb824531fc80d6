#pragma once

#include <string>
#include <string_view>

namespace bidquill {

// The listing record holds 8-bit text in the system code page, as the window gathers it from its
// controls; listing files and tables hold UTF-8. These two convert between them the way the
// window converts the text of its controls, so that a value read from a file reaches the page as
// the same value typed into the window would.
//
// On POSIX systems the system code page is UTF-8: the bytes stay as they are (text that is not
// UTF-8 becomes U+FFFD on the way to a file). On Windows it is the ANSI code page: a character the
// code page lacks becomes '?' in the listing, as it does when typed into the window.

// `utf8` must be well-formed UTF-8, as the readers of listing files and tables give it.
std::string SystemTextFromUtf8(std::string_view utf8);
// As SystemTextFromUtf8, into `text`, whose memory is used again where it is large enough.
void AssignSystemText(std::string& text, std::string_view utf8);
std::string Utf8FromSystemText(std::string_view text);

}  // namespace bidquill
