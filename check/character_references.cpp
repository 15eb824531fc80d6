#include "check/character_references.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "check/html_text.h"
#include "check/named_references.h"

namespace bidquill::html {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAlphanumeric(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexDigit(char c) {
  if (IsDigit(c)) {
    return c - '0';
  }
  // Setting bit 0x20 folds "A"-"F" onto "a"-"f" and moves no other byte into that range.
  const char lower = static_cast<char>(c | 0x20);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// What the numbers 0x80-0x9F stand for in a numeric reference: the windows-1252 characters
// (0 where windows-1252 has none and the number stands for itself).
constexpr char16_t kC1Replacements[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLargest = 0x10FFFF;

// Zero, surrogates and values past the limit become U+FFFD, so the result is never 0 and can be
// encoded. For example, 0x80 gives 0x20AC, while 0x81 has a 0 in the table and stays 0x81.
char32_t NumberedCharacter(char32_t value) {
  if (value == 0 || value > kLargest || (value >= 0xD800 && value <= 0xDFFF)) {
    return kReplacement;
  }
  if (value >= 0x80 && value <= 0x9F && kC1Replacements[value - 0x80] != 0) {
    return kC1Replacements[value - 0x80];
  }
  return value;
}

CharacterReference ReadNumeric(std::string_view text, std::size_t at) {
  std::size_t i = at + 2;  // after "&#"
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  i += hex ? 1 : 0;
  const std::size_t digits = i;
  // Any number of digits: the value stops growing once it is out of range.
  char32_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexDigit(text[i]) : IsDigit(text[i]) ? text[i] - '0' : -1;
    if (digit < 0) {
      break;
    }
    // The largest value reachable is 0x10FFFF * 16 + 15 = 0x10FFFFF, which cannot overflow.
    // Further digits are still consumed, so they count in the reference's length.
    if (value <= kLargest) {
      value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
  }
  if (i == digits) {
    return {};  // "&#" or "&#x" without digits is text
  }
  if (i < text.size() && text[i] == ';') {
    ++i;
  }
  return {i - at, NumberedCharacter(value), 0};
}

// A name's hash from its length and its first and last eight bytes, each read as one word: it
// costs the same for every length, so that the lengths a name could have are each looked up
// without reading the text again.
struct NameKey {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;  // the last eight bytes of a longer name, else 0

  explicit NameKey(std::string_view name)
      : head(WordOf(name)), tail(name.size() > 8 ? WordOf(name.substr(name.size() - 8)) : 0) {}

  std::uint32_t Hash(std::size_t length) const {
    constexpr std::uint64_t kOdd = 0x9E37'79B9'7F4A'7C15u;  // 2^64 divided by the golden ratio
    return static_cast<std::uint32_t>(((head ^ (tail * kOdd) ^ length) * kOdd) >> 32);
  }
};

// The names in an open-addressing table, with, for each first byte, the lengths that names
// starting with it have, so that most lengths cost no look-up.
class NamedReferenceIndex {
 public:
  NamedReferenceIndex() {
    slots_.fill({});
    for (std::size_t i = 0; i < kNamedReferenceCount; ++i) {
      const std::string_view name = kNamedReferences[i].name;
      const NameKey key(name);
      std::size_t slot = key.Hash(name.size()) & kMask;
      while (slots_[slot].entry != nullptr) {
        slot = (slot + 1) & kMask;
      }
      slots_[slot] = {key, &kNamedReferences[i]};
      lengths_[static_cast<unsigned char>(name.front())] |= std::uint32_t{1} << (name.size() - 1);
    }
  }

  // The lengths of the names that start with `c`, bit n - 1 for length n.
  std::uint32_t LengthsFrom(char c) const { return lengths_[static_cast<unsigned char>(c)]; }

  // The entry of the name that `text` is; nullptr when it is none. The key's words tell names
  // apart but for the middle bytes of names longer than sixteen.
  const NamedReference* Find(std::string_view text) const {
    const NameKey key(text);
    for (std::size_t slot = key.Hash(text.size()) & kMask; slots_[slot].entry != nullptr;
         slot = (slot + 1) & kMask) {
      const Slot& at = slots_[slot];
      if (at.key.head == key.head && at.key.tail == key.tail &&
          at.entry->name.size() == text.size() && (text.size() <= 16 || at.entry->name == text)) {
        return at.entry;
      }
    }
    return nullptr;
  }

 private:
  static constexpr std::size_t kSlots = 4096;  // more than twice the names
  static constexpr std::size_t kMask = kSlots - 1;

  struct Slot {
    NameKey key{std::string_view()};
    const NamedReference* entry = nullptr;
  };
  std::array<Slot, kSlots> slots_;
  std::array<std::uint32_t, 256> lengths_{};
};

}  // namespace

const NamedReference* LongestNamedReference(std::string_view text) {
  static const NamedReferenceIndex index;
  static_assert(kLongestReferenceName <= 32, "a length is a bit of a 32-bit word");
  if (text.empty()) {
    return nullptr;
  }
  // Names are letters and digits, and a final ";".
  std::size_t run = 0;
  while (run < text.size() && run < kLongestReferenceName && IsAlphanumeric(text[run])) {
    ++run;
  }
  const std::size_t longest = run < text.size() && text[run] == ';' ? run + 1 : run;
  const std::uint32_t lengths = index.LengthsFrom(text.front());
  for (std::size_t length = std::min(longest, kLongestReferenceName); length > 0; --length) {
    if ((lengths >> (length - 1) & 1) != 0) {
      if (const NamedReference* found = index.Find(text.substr(0, length))) {
        return found;
      }
    }
  }
  return nullptr;
}

CharacterReference ReadCharacterReference(std::string_view text, std::size_t at, bool inAttribute) {
  const std::size_t next = at + 1;
  if (next >= text.size()) {
    return {};
  }
  if (text[next] == '#') {
    return ReadNumeric(text, at);
  }
  if (!IsAlphanumeric(text[next])) {
    return {};
  }
  const NamedReference* found = LongestNamedReference(text.substr(next));
  if (found == nullptr) {
    return {};
  }
  // In "?a=1&notit=2" the "&" is at 4 and "not" ends before 8, where the "i" makes an attribute
  // keep it as text.
  const std::size_t after = next + found->name.size();
  // In an attribute value a name without ";" that runs on into a letter, digit or "=" is text:
  // it is probably part of an address's query.
  if (inAttribute && found->name.back() != ';' && after < text.size() &&
      (IsAlphanumeric(text[after]) || text[after] == '=')) {
    return {};
  }
  return {after - at, found->first, found->second};
}

// The caller must pass a valid code point, as nothing is checked here. For example, 0x20AC takes
// three bytes: E2 82 AC.
void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

void DecodedText::Decode(std::string_view raw, std::size_t base, References references) {
  raw_ = raw;
  base_ = base;
  copied_ = (references != References::kNone && raw.find('&') != std::string_view::npos) ||
            raw.find('\0') != std::string_view::npos;
  if (copied_) {
    text_.clear();
    // Append removes one end entry before it adds bytes, so an empty text still needs one.
    from_.assign(1, base);
    raw_ = {};
    Append(raw, base, references);
  }
}

void DecodedText::Copy() {
  text_.assign(raw_);
  from_.resize(raw_.size() + 1);
  for (std::size_t i = 0; i <= raw_.size(); ++i) {
    from_[i] = base_ + i;
  }
  copied_ = true;
}

// Each piece is read by itself, so a reference split between two pieces is not joined.
void DecodedText::Append(std::string_view raw, std::size_t base, References references) {
  if (!copied_ && raw_.empty()) {
    // Nothing before it: the piece is read in place, unless it needs decoding.
    Decode(raw, base, references);
    return;
  }
  if (!copied_) {
    // Pieces may lie apart in the page, so one base no longer gives every offset.
    Copy();
  }
  from_.pop_back();  // the end, set anew below
  for (std::size_t at = 0; at < raw.size();) {
    std::size_t next = at + 1;
    if (raw[at] == '&' && references != References::kNone) {
      const CharacterReference reference =
          ReadCharacterReference(raw, at, references == References::kAttribute);
      if (reference.length != 0) {
        AppendUtf8(text_, reference.first);
        if (reference.second != 0) {
          AppendUtf8(text_, reference.second);
        }
        next = at + reference.length;
      } else {
        text_ += '&';
      }
    } else if (raw[at] == '\0') {
      AppendUtf8(text_, kReplacement);
    } else {
      text_ += raw[at];
    }
    // All bytes a reference produced get the offset of its "&". With base 100, "a&amp;b" becomes
    // "a&b" with offsets 100, 101, 106 and the end 107.
    from_.resize(text_.size(), base + at);
    at = next;
  }
  from_.push_back(base + raw.size());
}

}  // namespace bidquill::html
