#include "check/page_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "check/html_text.h"

namespace bidquill {
namespace {

// Browsers look for the declaration in this many bytes at the start of the page.
constexpr std::size_t kPrescanLength = 1024;

using html::IsLetter;
using html::IsSpace;
using html::Lower;
using html::StartsWithNoCase;

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Labels that browsers read as another encoding than the one they name: a wider encoding that
// agrees on every byte the named one defines. UTF-16 labels stand for UTF-8, because a page whose
// declaration could be read as ASCII bytes is not UTF-16. The other spellings of UTF-8 and
// windows-1252 are here too, so that these two always come back under one name.
struct LabelReading {
  std::string_view label;
  const char* encoding;
};
constexpr LabelReading kLabelReadings[] = {
    {"utf-8", kUtf8},
    {"utf8", kUtf8},
    {"cp1252", kWindows1252},
    {"windows-1252", kWindows1252},
    {"ansi_x3.4-1968", kWindows1252},
    {"ascii", kWindows1252},
    {"cp819", kWindows1252},
    {"csisolatin1", kWindows1252},
    {"ibm819", kWindows1252},
    {"iso-8859-1", kWindows1252},
    {"iso-ir-100", kWindows1252},
    {"iso8859-1", kWindows1252},
    {"iso88591", kWindows1252},
    {"iso_8859-1", kWindows1252},
    {"iso_8859-1:1987", kWindows1252},
    {"l1", kWindows1252},
    {"latin1", kWindows1252},
    {"us-ascii", kWindows1252},
    {"x-cp1252", kWindows1252},
    {"x-user-defined", kWindows1252},
    {"csisolatin5", "windows-1254"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-148", "windows-1254"},
    {"iso8859-9", "windows-1254"},
    {"iso88599", "windows-1254"},
    {"iso_8859-9", "windows-1254"},
    {"iso_8859-9:1989", "windows-1254"},
    {"l5", "windows-1254"},
    {"latin5", "windows-1254"},
    {"x-cp1254", "windows-1254"},
    {"dos-874", "windows-874"},
    {"iso-8859-11", "windows-874"},
    {"iso8859-11", "windows-874"},
    {"iso885911", "windows-874"},
    {"tis-620", "windows-874"},
    {"chinese", "GBK"},
    {"csgb2312", "GBK"},
    {"csiso58gb231280", "GBK"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"iso-ir-58", "GBK"},
    {"x-gbk", "GBK"},
    {"csunicode", kUtf8},
    {"iso-10646-ucs-2", kUtf8},
    {"ucs-2", kUtf8},
    {"unicode", kUtf8},
    {"unicodefeff", kUtf8},
    {"unicodefffe", kUtf8},
    {"utf-16", kUtf8},
    {"utf-16be", kUtf8},
    {"utf-16le", kUtf8},
    {"unicode-1-1-utf-8", kUtf8},
    {"unicode11utf8", kUtf8},
    {"unicode20utf8", kUtf8},
    {"x-unicode20utf8", kUtf8},
};

// The encoding a declared label stands for, or nothing when it names no known encoding.
std::optional<std::string> KnownEncodingOfLabel(std::string_view label,
                                                const EncodingKnown& isKnown) {
  std::string name = EncodingOfLabel(label);
  if (name.empty() || !isKnown(name)) {
    return std::nullopt;
  }
  return name;
}

// The label after "charset=" in a content attribute such as "text/html; charset=koi8-r", or
// nothing.
std::optional<std::string_view> LabelInContent(std::string_view content) {
  std::size_t at = 0;
  while (true) {
    // Values are already lower case.
    at = content.find("charset", at);
    if (at == std::string_view::npos) {
      return std::nullopt;
    }
    at += 7;
    while (at < content.size() && IsSpace(content[at])) {
      ++at;
    }
    if (at < content.size() && content[at] == '=') {
      break;
    }
    // "charset" not followed by "=": look further on.
  }
  ++at;
  while (at < content.size() && IsSpace(content[at])) {
    ++at;
  }
  if (at == content.size()) {
    return std::nullopt;
  }
  const char first = content[at];
  if (first == '"' || first == '\'') {
    const std::size_t close = content.find(first, at + 1);
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    return content.substr(at + 1, close - at - 1);
  }
  std::size_t end = at;
  while (end < content.size() && !IsSpace(content[end]) && content[end] != ';') {
    ++end;
  }
  return content.substr(at, end - at);
}

struct Attribute {
  std::string name;
  std::string value;
};

// Walks the start of a page as browsers do before they have chosen an encoding: only tags and
// their attributes are read, names and values in lower case, and reading stops for good at the
// end of the bytes looked at.
class Prescan {
 public:
  Prescan(std::string_view page, const EncodingKnown& isKnown)
      : bytes_(page.substr(0, kPrescanLength)), isKnown_(isKnown) {}

  std::optional<std::string> Run() {
    // Only markup matters: the bytes up to the next "<" are passed over at once.
    for (at_ = bytes_.find('<'); at_ < bytes_.size(); at_ = bytes_.find('<', at_)) {
      const std::string_view rest = bytes_.substr(at_);
      if (rest.starts_with("<!--")) {
        // The dashes of "-->" may be those of "<!--" itself.
        const std::size_t close = bytes_.find("-->", at_ + 2);
        if (close == std::string_view::npos) {
          return std::nullopt;
        }
        at_ = close + 2;
      } else if (StartsWithNoCase(rest, "<meta") && rest.size() > 5 &&
                 (IsSpace(rest[5]) || rest[5] == '/')) {
        at_ += 5;
        if (std::optional<std::string> encoding = ReadMeta()) {
          return encoding;
        }
        if (AtEnd()) {
          return std::nullopt;
        }
      } else if (rest.size() > 1 &&
                 (IsLetter(rest[1]) || (rest[1] == '/' && rest.size() > 2 && IsLetter(rest[2])))) {
        // Another element's tag: its attributes are passed over, whatever they hold.
        while (!AtEnd() && !IsSpace(Byte()) && Byte() != '>') {
          ++at_;
        }
        while (NextAttribute()) {
        }
        if (AtEnd()) {
          return std::nullopt;
        }
      } else if (rest.starts_with("<!") || rest.starts_with("</") || rest.starts_with("<?")) {
        const std::size_t close = bytes_.find('>', at_ + 2);
        if (close == std::string_view::npos) {
          return std::nullopt;
        }
        at_ = close;
      }
      ++at_;
    }
    return std::nullopt;
  }

 private:
  bool AtEnd() const { return at_ >= bytes_.size(); }
  char Byte() const { return bytes_[at_]; }

  // The attributes of one meta element, from just after "<meta"; the encoding it declares, if any.
  std::optional<std::string> ReadMeta() {
    std::vector<std::string> seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    // Empty with a value: a label that names no known encoding.
    std::optional<std::optional<std::string>> charset;
    while (std::optional<Attribute> attribute = NextAttribute()) {
      if (std::find(seen.begin(), seen.end(), attribute->name) != seen.end()) {
        continue;  // only the first of attributes with the same name counts
      }
      seen.push_back(attribute->name);
      if (attribute->name == "http-equiv") {
        gotPragma = gotPragma || attribute->value == "content-type";
      } else if (attribute->name == "content") {
        if (!charset) {
          if (const std::optional<std::string_view> label = LabelInContent(attribute->value)) {
            if (std::optional<std::string> encoding = KnownEncodingOfLabel(*label, isKnown_)) {
              charset = std::move(encoding);
              needPragma = true;
            }
          }
        }
      } else if (attribute->name == "charset") {
        charset = KnownEncodingOfLabel(attribute->value, isKnown_);
        needPragma = false;
      }
    }
    if (!needPragma || (*needPragma && !gotPragma)) {
      return std::nullopt;
    }
    // Set whenever needPragma is; empty when the label named no known encoding.
    return *charset;
  }

  // The next attribute of the tag being read, or nothing at the tag's end (or the bytes' end).
  std::optional<Attribute> NextAttribute() {
    while (!AtEnd() && (IsSpace(Byte()) || Byte() == '/')) {
      ++at_;
    }
    if (AtEnd() || Byte() == '>') {
      return std::nullopt;
    }
    Attribute attribute;
    // The name runs to "=", a space, "/" or ">"; an "=" that starts it is part of it.
    while (true) {
      if (AtEnd()) {
        return std::nullopt;
      }
      const char c = Byte();
      if (c == '=' && !attribute.name.empty()) {
        ++at_;
        return ReadValue(std::move(attribute));
      }
      if (IsSpace(c)) {
        break;
      }
      if (c == '/' || c == '>') {
        return attribute;
      }
      attribute.name += Lower(c);
      ++at_;
    }
    while (!AtEnd() && IsSpace(Byte())) {
      ++at_;
    }
    if (AtEnd()) {
      return std::nullopt;
    }
    if (Byte() != '=') {
      return attribute;  // a name alone
    }
    ++at_;
    return ReadValue(std::move(attribute));
  }

  // The value after "=", quoted or not.
  std::optional<Attribute> ReadValue(Attribute attribute) {
    while (!AtEnd() && IsSpace(Byte())) {
      ++at_;
    }
    if (AtEnd()) {
      return std::nullopt;
    }
    const char first = Byte();
    if (first == '"' || first == '\'') {
      for (++at_; !AtEnd(); ++at_) {
        if (Byte() == first) {
          ++at_;
          return attribute;
        }
        attribute.value += Lower(Byte());
      }
      return std::nullopt;
    }
    if (first == '>') {
      return attribute;
    }
    for (; !AtEnd(); ++at_) {
      if (IsSpace(Byte()) || Byte() == '>') {
        return attribute;
      }
      attribute.value += Lower(Byte());
    }
    return std::nullopt;
  }

  std::string_view bytes_;
  const EncodingKnown& isKnown_;
  std::size_t at_ = 0;
};

// The length of the UTF-8 sequence that starts at the byte, and the range its second byte must
// lie in so that the sequence is neither overlong, nor a surrogate, nor above U+10FFFF; zero for
// a byte that cannot start a sequence.
struct SequenceStart {
  int length;
  unsigned char secondLow, secondHigh;
};

SequenceStart StartOfSequence(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return {2, 0x80, 0xBF};
  }
  if (lead == 0xE0) {
    return {3, 0xA0, 0xBF};
  }
  if (lead == 0xED) {
    return {3, 0x80, 0x9F};
  }
  if (lead >= 0xE1 && lead <= 0xEF) {
    return {3, 0x80, 0xBF};
  }
  if (lead == 0xF0) {
    return {4, 0x90, 0xBF};
  }
  if (lead >= 0xF1 && lead <= 0xF3) {
    return {4, 0x80, 0xBF};
  }
  if (lead == 0xF4) {
    return {4, 0x80, 0x8F};
  }
  return {0, 0, 0};
}

}  // namespace

std::string EncodingOfLabel(std::string_view label) {
  std::string name(TrimSpaces(label));
  std::transform(name.begin(), name.end(), name.begin(), Lower);
  const auto reading = std::find_if(std::begin(kLabelReadings), std::end(kLabelReadings),
                                    [&name](const LabelReading& r) { return r.label == name; });
  if (reading != std::end(kLabelReadings)) {
    name = reading->encoding;
  }
  return name;
}

std::string_view CharsetInContent(std::string_view lowerContent) {
  return LabelInContent(lowerContent).value_or(std::string_view());
}

const char* EncodingOfByteOrderMark(std::string_view page) {
  if (page.starts_with("\xEF\xBB\xBF")) {
    return kUtf8;
  }
  if (page.starts_with("\xFE\xFF")) {
    return "UTF-16BE";
  }
  if (page.starts_with("\xFF\xFE")) {
    return "UTF-16LE";
  }
  return nullptr;
}

std::string PageEncoding(std::string_view page, const EncodingKnown& isKnown, StopPoll& poll) {
  return PageEncoding(page, isKnown, DeclaredEncoding(page, isKnown),
                      [&] { return IsValidUtf8(page, poll); });
}

std::string PageEncoding(std::string_view page, const EncodingKnown& isKnown,
                         const std::string& declared, const std::function<bool()>& isValidUtf8) {
  if (const char* marked = EncodingOfByteOrderMark(page); marked != nullptr && isKnown(marked)) {
    return marked;
  }
  if (!declared.empty()) {
    return declared;
  }
  return isValidUtf8() ? kUtf8 : kWindows1252;
}

std::string DeclaredEncoding(std::string_view page, const EncodingKnown& isKnown) {
  return Prescan(page, isKnown).Run().value_or(std::string());
}

bool IsValidUtf8(std::string_view bytes, StopPoll& poll) {
  return ValidUtf8Length(bytes, poll) == bytes.size();
}

std::size_t ValidUtf8Length(std::string_view bytes, StopPoll& poll) {
  std::size_t at = 0;
  poll.Restart();
  while (at < bytes.size()) {
    poll.At(at);
    at = AsciiRunEnd(StopPoll::Stretch(bytes, at), at);
    if (at == bytes.size()) {
      break;
    }
    const std::size_t length = Utf8SequenceAt(bytes, at);
    if (length == 0) {
      return at;
    }
    at += length;
  }
  return at;
}

Utf8Reading ReadUtf8(std::string_view bytes, StopPoll& poll) {
  Utf8Reading reading{bytes.size(), 0};
  std::size_t at = 0;
  poll.Restart();
  while (at < bytes.size()) {
    poll.At(at);
    // Runs of ASCII are counted whole.
    const std::size_t asciiEnd = AsciiRunEnd(StopPoll::Stretch(bytes, at), at);
    reading.characters += asciiEnd - at;
    at = asciiEnd;
    if (at == bytes.size()) {
      break;
    }
    const std::size_t length = Utf8SequenceAt(bytes, at);
    if (length == 0 && reading.validLength == bytes.size()) {
      reading.validLength = at;
    }
    at += std::max<std::size_t>(length, 1);
    ++reading.characters;
  }
  return reading;
}

std::size_t AsciiRunEnd(std::string_view bytes, std::size_t at) {
  constexpr std::uint64_t kHighBits = 0x8080'8080'8080'8080u;
  for (; bytes.size() - at >= 64; at += 64) {
    std::uint64_t words[8];
    std::memcpy(words, bytes.data() + at, 64);
    if (((words[0] | words[1] | words[2] | words[3] | words[4] | words[5] | words[6] | words[7]) &
         kHighBits) != 0) {
      break;
    }
  }
  for (; bytes.size() - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    if ((word & kHighBits) != 0) {
      break;
    }
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) {
    ++at;
  }
  return at;
}

std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  if (*p < 0x80) {
    return 1;
  }
  const SequenceStart start = StartOfSequence(*p);
  const auto length = static_cast<std::size_t>(start.length);
  if (length == 0 || bytes.size() - at < length || p[1] < start.secondLow ||
      p[1] > start.secondHigh) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      return 0;
    }
  }
  return length;
}

}  // namespace bidquill
