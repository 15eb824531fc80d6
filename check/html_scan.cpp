#include "check/html_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "check/html_text.h"
#include "check/html_tree.h"

// Keeps a path that few tags take out of the code that reads every tag, so that the common path
// stays small: a compiler would otherwise fold it in, and every tag would pay for it.
#if defined(__GNUC__)
#define BIDQUILL_OUT_OF_LINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define BIDQUILL_OUT_OF_LINE __declspec(noinline)
#else
#define BIDQUILL_OUT_OF_LINE
#endif

namespace bidquill {
namespace {

using html::Is;
using html::IsLetter;
using html::IsSpace;
using html::Lower;
using html::Namespace;
using html::TextState;

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // what a NUL byte becomes

// What each byte is to a tag or attribute name being read: most bytes are simply part of it.
enum NameByte : std::uint8_t {
  kPartOfName = 0,
  kEndsName = 1,       // the spaces, "/" and ">"
  kEndsAttribute = 2,  // "=", which ends an attribute name (but for its first byte)
  kToLower = 4,        // "A" to "Z", and NUL, which the name holds as U+FFFD
  kEndsValue = 8,      // the spaces and ">", which end an attribute value without quotes
};

constexpr std::array<std::uint8_t, 256> kNameBytes = [] {
  std::array<std::uint8_t, 256> bytes{};
  for (const char c : std::string_view("\t\n\f\r />")) {
    bytes[static_cast<unsigned char>(c)] = kEndsName;
  }
  for (const char c : std::string_view("\t\n\f\r >")) {
    bytes[static_cast<unsigned char>(c)] |= kEndsValue;
  }
  bytes['='] = kEndsAttribute;
  for (char c = 'A'; c <= 'Z'; ++c) {
    bytes[static_cast<unsigned char>(c)] = kToLower;
  }
  bytes[0] = kToLower;
  return bytes;
}();

// A start or end tag being read: its attributes, and the lower-case names that are not in the page
// as they are.
struct Tag {
  std::string nameBuffer;  // the tag's name, when it needed lowering
  bool selfClosing = false;
  std::vector<HtmlAttribute> attributes;  // the first of each name
  // The attribute names that needed lowering, in one buffer, each with its attribute's index and
  // where it starts there: their views are made anew when the buffer moves.
  std::string names;
  struct Copied {
    std::size_t attribute;
    std::size_t start;
  };
  std::vector<Copied> copied;
};

void AppendLower(std::string& out, char c) {
  if (c == '\0') {
    out += kReplacementCharacter;
  } else {
    out += Lower(c);
  }
}

class Scanner {
 public:
  Scanner(std::string_view page, HtmlHandler& handler, StopPoll& poll)
      : page_(page), handler_(handler), poll_(poll) {}

  void Run() {
    poll_.Restart();
    const std::size_t size = page_.size();
    std::size_t at = 0;  // kept in a register: the tags most pages are made of are read with it
    std::size_t textStart = 0;
    while (at < size) {
      poll_.At(at);
      const std::size_t open = Find('<', at);
      if (open == std::string_view::npos || open + 1 == size) {
        break;
      }
      const char next = page_[open + 1];
      at = open + 1;
      if (!(IsLetter(next) || next == '/' || next == '!' || next == '?')) {
        continue;  // text
      }
      Text(textStart, open);
      if (IsLetter(next)) {
        at = StartTag(open);
      } else if (next == '/') {
        at = EndTag(open);
      } else {
        at_ = at;
        if (next == '!') {
          Declaration(open);
        } else {
          SkipPast('>');  // "<?": a bogus comment
        }
        at = at_;
      }
      textStart = at;
    }
    Text(textStart, size);
    EndStyle();
  }

 private:
  // The page's bytes from `from` to `to`, both within it: made without the check that substr
  // makes, since it is made for every attribute value.
  std::string_view Span(std::size_t from, std::size_t to) const {
    return {page_.data() + from, to - from};
  }

  // The offset of the next `c` from `from`, or npos. Markup puts most of what is looked for a few
  // bytes on (the next tag, a value's closing quote): the next eight bytes are looked at as one
  // word before a call to a search.
  std::size_t Find(char c, std::size_t from) const {
    if (page_.size() - from >= 8) {
      const std::size_t near = FirstInWord(c, from);
      if (near < 8) {
        return from + near;
      }
      from += 8;
    }
    return page_.find(c, from);
  }

  // Where `c` is first among the eight bytes at `at` (0 to 7), or 8.
  std::size_t FirstInWord(char c, std::size_t at) const {
    constexpr std::uint64_t kOnes = 0x0101'0101'0101'0101u;
    constexpr std::uint64_t kLow7 = 0x7F7F'7F7F'7F7F'7F7Fu;
    std::uint64_t word;
    std::memcpy(&word, page_.data() + at, 8);
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));  // 0 where c is
    // The high bit of each byte that is 0, and of no other (no carry crosses a byte).
    const std::uint64_t zeros = ~(((x & kLow7) + kLow7) | x | kLow7);
    if (zeros == 0) {
      return 8;
    }
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(zeros)
                                                               : std::countl_zero(zeros);
    return static_cast<std::size_t>(bit) / 8;
  }

  // The offset of the next `a` or `b` from `from`, or npos.
  std::size_t FindEither(char a, char b, std::size_t from) const {
    for (std::size_t at = from; at < page_.size(); ++at) {
      if (page_[at] == a || page_[at] == b) {
        return at;
      }
    }
    return std::string_view::npos;
  }

  // Where the spaces from `at` end.
  std::size_t SpacesEnd(std::size_t at) const {
    while (at < page_.size() && IsSpace(page_[at])) {
      ++at;
    }
    return at;
  }

  void SkipPast(char c) {
    const std::size_t found = Find(c, at_);
    at_ = found == std::string_view::npos ? page_.size() : found + 1;
  }

  // Text in the data state: whether it holds more than whitespace matters to the tree builder
  // until something has settled it, and an SVG style element gathers it.
  void Text(std::size_t from, std::size_t to) {
    if (from >= to) {
      return;
    }
    if (!textSettled_) {
      const std::string_view text = page_.substr(from, to - from);
      if (std::any_of(text.begin(), text.end(), [](char c) { return !IsSpace(c) && c != '\0'; })) {
        tree_.Text(true);
        textSettled_ = true;
      }
    }
    if (styleOpen_) {
      style_.Append(page_.substr(from, to - from), from, html::References::kText);
    }
  }

  // Reads a name from `at` up to a space, "/", ">" or (for attribute names, except as their first
  // byte) "=", and gives it as it is in the page, `at` just after it; `lower` tells whether that is
  // already as the browser names it (else Lowered gives that). Kept small, so that it is read in
  // place on every tag.
  std::string_view ReadName(std::size_t& at, bool attribute, bool& lower) const {
    const std::size_t start = at;
    const std::size_t size = page_.size();
    std::size_t end = start;
    if (attribute && end < size && page_[end] == '=') {
      ++end;  // an "=" that starts a name is part of it
    }
    const std::uint8_t ends = attribute ? kEndsName | kEndsAttribute : kEndsName;
    std::uint8_t seen = 0;
    // One look at a table a byte.
    for (; end < size; ++end) {
      const std::uint8_t byte = kNameBytes[static_cast<unsigned char>(page_[end])];
      if ((byte & ends) != 0) {
        break;
      }
      seen |= byte;
    }
    at = end;
    lower = (seen & kToLower) == 0;
    return Span(start, end);
  }

  // The name of a start or end tag from `at`, as the browser names it; `at` just after it.
  html::Name ReadTagName(std::size_t& at, Tag& tag) const {
    const std::size_t start = at;
    bool lower = true;
    const std::string_view name = ReadName(at, false, lower);
    if (!lower) {
      tag.nameBuffer.clear();
      return html::Name(Lowered(name, tag.nameBuffer));
    }
    return {name, WordAt(start, name.size())};
  }

  // WordOf the `size` bytes at `at`: most names are read with one load of eight bytes.
  std::uint64_t WordAt(std::size_t at, std::size_t size) const {
    if (std::endian::native != std::endian::little || page_.size() - at < 8) {
      return html::WordOf(Span(at, at + size));
    }
    std::uint64_t word;
    std::memcpy(&word, page_.data() + at, 8);
    return size >= 8 ? word : word & ((std::uint64_t{1} << (8 * size)) - 1);
  }

  // The name in lower case, a NUL byte as U+FFFD, added to `buffer`.
  static std::string_view Lowered(std::string_view name, std::string& buffer) {
    const std::size_t from = buffer.size();
    if (name.find('\0') != std::string_view::npos) {
      // U+FFFD takes three bytes: such a name is written a character at a time.
      for (const char c : name) {
        AppendLower(buffer, c);
      }
    } else {
      buffer.append(name);
      std::transform(buffer.begin() + static_cast<std::ptrdiff_t>(from), buffer.end(),
                     buffer.begin() + static_cast<std::ptrdiff_t>(from), Lower);
    }
    return std::string_view(buffer).substr(from);
  }

  // Reads the attributes of a tag from `at`, just after its name, up to its ">": the position just
  // after it, or npos when the page ends first (the tag is then no tag).
  std::size_t ReadAttributes(std::size_t at, Tag& tag) {
    tag.selfClosing = false;
    tag.attributes.clear();
    // Most tags end right after their name.
    if (at < page_.size() && page_[at] == '>') {
      return at + 1;
    }
    return ReadEachAttribute(at, tag);
  }

  // Kept out of line, so that the tags without attributes are read by a small loop.
  BIDQUILL_OUT_OF_LINE std::size_t ReadEachAttribute(std::size_t at, Tag& tag) {
    tag.names.clear();
    tag.copied.clear();
    if (!seen_.empty()) {
      seen_.clear();
    }
    const std::size_t size = page_.size();
    for (;;) {
      at = SpacesEnd(at);
      if (at >= size) {
        return std::string_view::npos;
      }
      if (page_[at] == '>') {
        return at + 1;
      }
      if (page_[at] == '/') {
        ++at;
        if (at < size && page_[at] == '>') {
          tag.selfClosing = true;
          return at + 1;
        }
        continue;
      }
      HtmlAttribute attribute;
      attribute.nameAt = at;
      bool lower = true;
      attribute.name = ReadName(at, true, lower);
      attribute.valueAt = attribute.end = at;  // a name alone ends where it does
      at = SpacesEnd(at);
      if (at < size && page_[at] == '=') {
        at = ReadValue(at + 1, attribute);
        if (at >= size) {
          return std::string_view::npos;
        }
      }
      if (!lower) {
        attribute.name = CopyLowered(tag, attribute.name);
      }
      // A repeated name is dropped at once, so that a tag of many repeated attributes keeps
      // few.
      if (Repeated(tag, attribute.name)) {
        if (!lower) {
          tag.names.resize(tag.copied.back().start);
          tag.copied.pop_back();
        }
      } else {
        tag.attributes.push_back(attribute);
      }
    }
  }

  // The attribute name in lower case, kept in the tag's buffer for the attribute read next: the
  // views of the names copied before are made anew when the buffer moves.
  static std::string_view CopyLowered(Tag& tag, std::string_view name) {
    const char* const before = tag.names.data();
    const std::size_t start = tag.names.size();
    Lowered(name, tag.names);
    if (tag.names.data() != before) {
      for (const Tag::Copied& copied : tag.copied) {
        HtmlAttribute& attribute = tag.attributes[copied.attribute];
        attribute.name = std::string_view(tag.names).substr(copied.start, attribute.name.size());
      }
    }
    tag.copied.push_back({tag.attributes.size(), start});
    return std::string_view(tag.names).substr(start);
  }

  // Reads the value after "=" from `at`: where it ends, the page's size when the page ends inside
  // it (a value ends before the ">" of its tag, so a value read whole ends before the page does).
  std::size_t ReadValue(std::size_t at, HtmlAttribute& attribute) const {
    const std::size_t size = page_.size();
    at = SpacesEnd(at);
    attribute.valueAt = attribute.end = at;
    if (at >= size) {
      return size;
    }
    const char quote = page_[at];
    if (quote == '>') {
      return at;  // no value
    }
    if (quote == '"' || quote == '\'') {
      attribute.valueAt = at + 1;
      const std::size_t close = Find(quote, attribute.valueAt);
      if (close == std::string_view::npos) {
        return size;
      }
      attribute.value = Span(attribute.valueAt, close);
      attribute.end = close + 1;
      return close + 1;
    }
    while (at < size && (kNameBytes[static_cast<unsigned char>(page_[at])] & kEndsValue) == 0) {
      ++at;
    }
    attribute.value = Span(attribute.valueAt, at);
    attribute.end = at;
    return at;
  }

  // Whether a tag already has an attribute of this name: compared with each one while they are
  // few, looked up in a set of their names beyond.
  bool Repeated(const Tag& tag, std::string_view name) {
    constexpr std::size_t kFewAttributes = 16;
    const std::size_t count = tag.attributes.size();
    if (count < kFewAttributes) {
      for (std::size_t i = 0; i < count; ++i) {
        if (Is(tag.attributes[i].name, name)) {
          return true;
        }
      }
      return false;
    }
    if (seen_.empty()) {
      for (const HtmlAttribute& attribute : tag.attributes) {
        seen_.emplace(attribute.name);
      }
    }
    return !seen_.emplace(name).second;
  }

  // The value of an attribute with its references decoded, in lower case; empty when absent.
  std::string DecodedValue(const Tag& tag, std::string_view name) {
    for (const HtmlAttribute& attribute : tag.attributes) {
      if (Is(attribute.name, name)) {
        decoded_.Decode(attribute.value, attribute.valueAt, html::References::kAttribute);
        std::string value(decoded_.Text());
        std::transform(value.begin(), value.end(), value.begin(), Lower);
        return value;
      }
    }
    return {};
  }

  bool Has(const Tag& tag, std::string_view name) const {
    return std::any_of(tag.attributes.begin(), tag.attributes.end(),
                       [name](const HtmlAttribute& a) { return Is(a.name, name); });
  }

  // Reads the start tag at `open`: where the scan goes on.
  std::size_t StartTag(std::size_t open) {
    std::size_t at = open + 1;
    const html::Name name = ReadTagName(at, tag_);
    const std::size_t nameEnd = at;
    at = ReadAttributes(at, tag_);
    if (at == std::string_view::npos) {
      return page_.size();
    }
    html::TagFacts facts;
    facts.selfClosing = tag_.selfClosing;
    // The few tags whose attributes tell the tree builder something.
    if (!tag_.attributes.empty()) {
      if (name.Is("font")) {
        facts.fontWithPresentation = Has(tag_, "color") || Has(tag_, "face") || Has(tag_, "size");
      } else if (name.Is("annotation-xml")) {
        const std::string encoding = DecodedValue(tag_, "encoding");
        facts.htmlEncoding = Is(encoding, "text/html") || Is(encoding, "application/xhtml+xml");
      } else if (name.Is("input")) {
        facts.hiddenInput = DecodedValue(tag_, "type") == "hidden";
      }
    }
    const std::size_t depth = tree_.Depth();
    const html::Placement placement = tree_.StartTag(name, facts);
    AfterTreeChange();
    if (!placement.inserted) {
      return at;
    }
    // An element of no attributes is told only when it is active by its name: the rest of
    // the page's bare elements (most of them) hold nothing to look at.
    if (!tag_.attributes.empty() || (placement.kinds & html::kActive) != 0 ||
        (placement.ns == Namespace::kSvg && Is(placement.name, "script"))) {
      handler_.Element(
          {placement.name, placement.ns, open, nameEnd, tag_.attributes, placement.kinds});
    }
    if (placement.ns == Namespace::kSvg && Is(placement.name, "style") && !styleOpen_ &&
        tree_.Depth() > depth) {
      styleOpen_ = true;
      styleDepth_ = depth;
      style_.Decode({}, at, html::References::kNone);
    }
    if (placement.ns == Namespace::kHtml && placement.text != TextState::kData) {
      at_ = at;
      HtmlText(placement);
      at = at_;
    }
    return at;
  }

  // The text that follows an HTML element whose content is not markup.
  void HtmlText(const html::Placement& placement) {
    switch (placement.text) {
      case TextState::kData:
        return;
      case TextState::kPlainText:
        at_ = page_.size();
        return;
      case TextState::kScriptData:
        at_ = ScriptEnd(at_);
        return;
      case TextState::kRcdata:
      case TextState::kRawText:
        break;
    }
    const std::size_t start = at_;
    at_ = RawTextEnd(placement.name, start);
    if (Is(placement.name, "style")) {
      style_.Decode(page_.substr(start, at_ - start), start, html::References::kNone);
      handler_.StyleSheet(style_);
    }
  }

  // Whether an end tag of `name` starts at `at` ("</" included) and is one that ends raw text:
  // the name in any case, then a space, "/" or ">".
  bool EndTagAt(std::size_t at, std::string_view name) const {
    const std::size_t after = at + 2 + name.size();
    if (after >= page_.size() || page_[at] != '<' || page_[at + 1] != '/') {
      return false;
    }
    const bool named = std::equal(name.begin(), name.end(), page_.begin() + at + 2,
                                  [](char n, char c) { return n == Lower(c); });
    return named && (IsSpace(page_[after]) || page_[after] == '/' || page_[after] == '>');
  }

  // Where the raw text from `start` ends: at its element's end tag, or the page's end.
  std::size_t RawTextEnd(std::string_view name, std::size_t start) const {
    for (std::size_t close = page_.find("</", start); close != std::string_view::npos;
         close = page_.find("</", close + 2)) {
      poll_.At(close);
      if (EndTagAt(close, name)) {
        return close;
      }
    }
    return page_.size();
  }

  // Where a script's text from `start` ends, read as the tokenizer's script states read it: after
  // "<!--" (escaped) a "<script" makes "</script>" end only the inner one (double-escaped) until
  // "-->" or "</script" ends that.
  std::size_t ScriptEnd(std::size_t start) const {
    enum class State { kData, kEscaped, kDoubleEscaped } state = State::kData;
    // A "-" matters only once escaped: plain script text is searched for "<" alone.
    const auto next = [&](std::size_t from) {
      return state == State::kData ? Find('<', from) : FindEither('<', '-', from);
    };
    for (std::size_t at = next(start); at != std::string_view::npos; at = next(at + 1)) {
      poll_.At(at);
      if (page_[at] == '-') {
        if (state != State::kData && page_.substr(at, 3) == "-->") {
          state = State::kData;
          at += 2;
        }
        continue;
      }
      if (state == State::kData) {
        if (EndTagAt(at, "script")) {
          return at;
        }
        if (page_.substr(at, 4) == "<!--") {
          state = State::kEscaped;
          // "<!--->" and "<!-->" go back to plain script text at once.
          at += 1;
        }
      } else if (state == State::kEscaped) {
        if (EndTagAt(at, "script")) {
          return at;
        }
        if (ScriptWordAt(at + 1)) {
          state = State::kDoubleEscaped;
        }
      } else if (page_.substr(at, 2) == "</" && ScriptWordAt(at + 2)) {
        state = State::kEscaped;
      }
    }
    return page_.size();
  }

  // Whether "script" in any case starts at `at`, followed by a space, "/" or ">".
  bool ScriptWordAt(std::size_t at) const {
    constexpr std::string_view kScript = "script";
    if (at + kScript.size() >= page_.size()) {
      return false;
    }
    const bool named = std::equal(kScript.begin(), kScript.end(), page_.begin() + at,
                                  [](char n, char c) { return n == Lower(c); });
    const char after = page_[at + kScript.size()];
    return named && (IsSpace(after) || after == '/' || after == '>');
  }

  // Reads the end tag at `open`: where the scan goes on.
  std::size_t EndTag(std::size_t open) {
    std::size_t at = open + 2;
    if (at >= page_.size()) {
      return at;  // "</" at the end is text
    }
    if (page_[at] == '>') {
      return at + 1;  // "</>" is nothing
    }
    if (!IsLetter(page_[at])) {
      at_ = at;
      SkipPast('>');  // a bogus comment
      return at_;
    }
    const html::Name name = ReadTagName(at, endTag_);
    at = ReadAttributes(at, endTag_);
    if (at == std::string_view::npos) {
      return page_.size();
    }
    tree_.EndTag(name);
    AfterTreeChange();
    return at;
  }

  // An SVG style element's text ends when the element is closed.
  void AfterTreeChange() {
    if (styleOpen_ && tree_.Depth() <= styleDepth_) {
      EndStyle();
    }
  }

  void EndStyle() {
    if (styleOpen_) {
      styleOpen_ = false;
      handler_.StyleSheet(style_);
    }
  }

  // After "<!": a comment, a CDATA section in foreign content, or a doctype or other declaration,
  // which ends at the next ">".
  void Declaration(std::size_t open) {
    if (page_.substr(open, 4) == "<!--") {
      at_ = CommentEnd(open + 4);
      return;
    }
    if (page_.substr(open, 9) == "<![CDATA[" && tree_.InForeignContent()) {
      const std::size_t start = open + 9;
      const std::size_t close = page_.find("]]>", start);
      const std::size_t end = close == std::string_view::npos ? page_.size() : close;
      const std::string_view text = page_.substr(start, end - start);
      if (!textSettled_ &&
          std::any_of(text.begin(), text.end(), [](char c) { return !IsSpace(c); })) {
        tree_.Text(true);
        textSettled_ = true;
      }
      if (styleOpen_) {
        style_.Append(text, start, html::References::kNone);
      }
      at_ = close == std::string_view::npos ? page_.size() : close + 3;
      return;
    }
    SkipPast('>');
  }

  // Just after the comment whose text starts at `from`, or the page's end for a comment left
  // open. "-->" may use the dashes of "<!--" itself ("<!-->" and "<!--->" are whole comments), and
  // "--!>" ends a comment too. Both endings are looked for in one pass, so that a page of many
  // comments, each closed by one ending and without the other, is read once.
  std::size_t CommentEnd(std::size_t from) const {
    if (page_.substr(from, 1) == ">") {
      return from + 1;
    }
    if (page_.substr(from, 2) == "->") {
      return from + 2;
    }
    for (std::size_t dashes = page_.find("--", from); dashes != std::string_view::npos;
         dashes = page_.find("--", dashes + 1)) {
      poll_.At(dashes);
      if (page_.substr(dashes + 2, 1) == ">") {
        return dashes + 3;
      }
      if (page_.substr(dashes + 2, 2) == "!>") {
        return dashes + 4;
      }
    }
    return page_.size();
  }

  std::string_view page_;
  HtmlHandler& handler_;
  StopPoll& poll_;
  std::size_t at_ = 0;
  html::TreeBuilder tree_;
  // Whether text has yet shown the tree builder body content (which it needs to know only once).
  bool textSettled_ = false;
  Tag tag_;
  Tag endTag_;
  std::unordered_set<std::string> seen_;  // the attribute names of a tag of many
  html::DecodedText decoded_;
  // The text of the SVG style element open at depth styleDepth_, if one is.
  bool styleOpen_ = false;
  std::size_t styleDepth_ = 0;
  html::DecodedText style_;
};

}  // namespace

void ScanHtml(std::string_view page, HtmlHandler& handler, StopPoll& poll) {
  Scanner(page, handler, poll).Run();
}

}  // namespace bidquill

#undef BIDQUILL_OUT_OF_LINE
