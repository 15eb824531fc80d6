#pragma once

// Character references (`&amp;`, `&#106;`, `&#x6A;`, `&notin`) read exactly as HTML's tokenizer
// reads them: every named reference, with the rules for a name without its ";" (which in an
// attribute value stays text when a letter, digit or "=" follows), numeric references of any
// length (a value out of range stands for U+FFFD; 0x80-0x9F for the windows-1252 characters),
// and a lone "&" as text.
//
// Example: in the attribute value `&#0000106;ava&Tab;script&colon;`, the references stand for
// "j", a tab and ":"; in `?a=1&notit=2` the "&not" stays text, but in text content it is "¬".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bidquill::html {

struct CharacterReference {
  std::size_t length = 0;  // the bytes it takes, "&" included; 0: the "&" is text
  char32_t first = 0;
  char32_t second = 0;  // 0 when it stands for one code point
};

// Reads the reference at text[at], which must be "&".
CharacterReference ReadCharacterReference(std::string_view text, std::size_t at, bool inAttribute);

// Appends a code point in UTF-8.
void AppendUtf8(std::string& out, char32_t point);

// Text with its references replaced by what they stand for (in UTF-8, and NUL bytes by U+FFFD as
// the tokenizer replaces them), with the page offset of each decoded byte. It may be put together
// from several pieces of the page.
// Where text stands, which decides how its references are read.
enum class References : std::uint8_t {
  kNone,       // raw text and CDATA sections: "&" is text
  kText,       // text between tags
  kAttribute,  // attribute values
};

class DecodedText {
 public:
  // Starts anew with `raw`, whose first byte is at `base` in the page; cheap when it holds no "&"
  // to read and no NUL.
  void Decode(std::string_view raw, std::size_t base, References references);
  // Adds another piece.
  void Append(std::string_view raw, std::size_t base, References references);

  std::string_view Text() const { return copied_ ? std::string_view(text_) : raw_; }
  // The page offset of the decoded byte at `at` (at <= Text().size(): the end of the last piece).
  std::size_t PageOffset(std::size_t at) const { return copied_ ? from_[at] : base_ + at; }

 private:
  void Copy();

  std::string_view raw_;
  std::size_t base_ = 0;
  bool copied_ = false;
  std::string text_;
  std::vector<std::size_t> from_;  // one more than text_: the end
};

}  // namespace bidquill::html
