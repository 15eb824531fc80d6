#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "check/stop_poll.h"

namespace bidquill {

// The page file holds bytes; a browser turns them into characters by one rule, and whatever shows
// the page (or counts its characters) must read it by the same rule to match what the browser
// shows. The rule, in order:
//   1. a byte-order mark at the start names the encoding;
//   2. else the encoding the page declares in its first 1024 bytes, when it is known;
//   3. else UTF-8 when the whole page is valid UTF-8;
//   4. else windows-1252, the browsers' default for such pages (byte 0x80 is the euro sign).
//
// Which encodings are known is up to the caller's converters, asked through this predicate with an
// encoding name such as "koi8-r" or "windows-1252".
using EncodingKnown = std::function<bool(const std::string& name)>;

inline constexpr const char* kUtf8 = "UTF-8";
inline constexpr const char* kWindows1252 = "windows-1252";

// The name of the encoding in which a browser reads the page, by the rule above.
std::string PageEncoding(std::string_view page, const EncodingKnown& isKnown,
                         StopPoll& poll = StopPoll::None());
// The same, for a caller that has found what the page declares already (DeclaredEncoding) and may
// know whether the page is valid UTF-8: that is asked only when the page neither marks nor
// declares an encoding.
std::string PageEncoding(std::string_view page, const EncodingKnown& isKnown,
                         const std::string& declared, const std::function<bool()>& isValidUtf8);

// The encoding a byte-order mark at the start of the page names ("UTF-8", "UTF-16BE" or
// "UTF-16LE"); null when the page begins with none.
const char* EncodingOfByteOrderMark(std::string_view page);

// The encoding the page declares, found as browsers find it: in the first 1024 bytes, the first
// meta element with a charset attribute, or with http-equiv="Content-Type" and a content attribute
// holding "charset=", that names a known encoding. Names, values and quotes are read as browsers
// read them (case-insensitive, quoted or not); comments and the attributes of other elements are
// skipped. Labels that browsers read as a wider encoding give that encoding (for example
// "iso-8859-1" and "us-ascii" give windows-1252), and a declared UTF-16 gives UTF-8, since a page
// that can declare anything in ASCII is not UTF-16. Empty when the page declares nothing known.
//
// Example: `<meta http-equiv=content-type content="text/html; charset='KOI8-R'">` declares
// "koi8-r".
std::string DeclaredEncoding(std::string_view page, const EncodingKnown& isKnown);

// The encoding a declared label names, without asking whether it is known: the label in lower
// case without surrounding spaces, read as browsers read it (see DeclaredEncoding), so that two
// labels of one encoding ("latin1", "iso-8859-1") give the same name.
std::string EncodingOfLabel(std::string_view label);

// The label after "charset=" in a meta element's content attribute (in lower case), such as
// "text/html; charset=koi8-r"; empty when there is none.
std::string_view CharsetInContent(std::string_view lowerContent);

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogate halves, nothing above
// U+10FFFF and no sequence cut off at the end.
bool IsValidUtf8(std::string_view bytes, StopPoll& poll = StopPoll::None());

// The length of the longest start of the bytes that is well-formed UTF-8: where the first byte
// that breaks the rules above begins, or the size when none does.
std::size_t ValidUtf8Length(std::string_view bytes, StopPoll& poll = StopPoll::None());

// What one pass over bytes read as UTF-8 finds: the length of their longest well-formed start (as
// ValidUtf8Length gives it), and their characters (a well-formed sequence is one, every other
// byte one of its own).
struct Utf8Reading {
  std::size_t validLength = 0;
  std::size_t characters = 0;
};
Utf8Reading ReadUtf8(std::string_view bytes, StopPoll& poll = StopPoll::None());

// Where the run of ASCII bytes (below 0x80) that starts at `at` ends: at the first byte above
// 0x7F, or the size. Pages are mostly ASCII, so whole words of bytes are passed over at once.
std::size_t AsciiRunEnd(std::string_view bytes, std::size_t at);

// The length of the well-formed UTF-8 sequence that starts at bytes[at], or 0 when none does (a
// stray byte, or a sequence broken or cut off).
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at);

}  // namespace bidquill
