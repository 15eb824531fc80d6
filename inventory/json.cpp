/*
 * Turns JSON text into a tree of values and writes such a tree back as indented text. Parsing is
 * recursive descent over a single read position that only moves forward: each read function begins
 * on the first byte of its construct and leaves the position just after it. The first problem
 * throws an Error and no partial tree is returned. Line and column are worked out only then, by
 * scanning the text again up to the failing byte offset. Writing recurses over the same kinds and
 * appends to one shared string.
 */
#include "inventory/json.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "check/character_references.h"
#include "check/page_encoding.h"
#include "inventory/utf8.h"

namespace bidquill::json {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

class Reader {
 public:
  // A byte-order mark is stepped over, not cut off, so offsets still count from the start of the
  // text as given; PositionAt skips the mark in the same way.
  explicit Reader(std::string_view text) : text_(text) {
    if (text_.starts_with(kByteOrderMark)) {
      at_ = kByteOrderMark.size();
    }
  }

  // Only white space may follow the value: "1 2" reads the 1 and then fails at the 2. Depth 0
  // means that no array or object is open yet.
  Value ReadDocument() {
    SkipSpace();
    Value value = ReadValue(0);
    SkipSpace();
    if (at_ < text_.size()) {
      Fail("unexpected text after the end of the JSON value");
    }
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& problem) const { FailAt(at_, problem); }
  [[noreturn]] void FailAt(std::size_t offset, const std::string& problem) const {
    throw Error(PositionAt(text_, offset), problem);
  }

  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return text_[at_]; }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
      ++at_;
    }
  }

  // What stands at the current place, for a message: "the end of the text" or the character.
  std::string Found() const {
    if (AtEnd()) {
      return "the end of the text";
    }
    // The whole UTF-8 sequence is quoted, not just its first byte, so the message itself stays
    // valid UTF-8.
    const std::size_t length = Utf8SequenceAt(text_, at_);
    if (length == 0) {
      return "a byte that is not UTF-8";
    }
    const unsigned char byte = static_cast<unsigned char>(Peek());
    if (byte < 0x20) {
      return "a control character";
    }
    std::string found = "'";
    found.append(text_.substr(at_, length)).append("'");
    return found;
  }

  void Expect(char wanted, const char* what) {
    if (AtEnd() || Peek() != wanted) {
      Fail(std::string("expected ") + what + ", found " + Found());
    }
    ++at_;
  }

  // Moves on only when the whole word matches. It does not look at what follows: "truex" yields
  // true here, and the caller then fails on the x. Near the end of the text substr gives a shorter
  // piece, which cannot match.
  bool TakeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) == word) {
      at_ += word.size();
      return true;
    }
    return false;
  }

  // Chooses the reader by the first byte, so white space must be skipped beforehand. `depth`
  // counts the arrays and objects around this value: in "[[1]]" the outer array is read at depth
  // 1, the inner one at 2 and the number is called with 2.
  Value ReadValue(std::size_t depth) {
    const std::size_t start = at_;
    Value value;
    if (AtEnd()) {
      Fail("expected a value, found the end of the text");
    }
    switch (Peek()) {
      case '{':
        value = ReadObject(depth + 1);
        break;
      case '[':
        value = ReadArray(depth + 1);
        break;
      case '"':
        value = Value::String(ReadString());
        break;
      case 't':
      case 'f':
      case 'n':
        if (TakeWord("true")) {
          value = Value::Boolean(true);
        } else if (TakeWord("false")) {
          value = Value::Boolean(false);
        } else if (TakeWord("null")) {
          value = Value::Null();
        } else {
          Fail("expected a value, found " + Found());
        }
        break;
      default:
        if (Peek() == '-' || IsDigit(Peek())) {
          value = Value::Number(ReadNumber());
        } else {
          Fail("expected a value, found " + Found());
        }
    }
    // Set after the switch, because each branch replaces the whole value. The offset is that of
    // the value's first byte, such as its opening bracket or quote.
    value.set_offset(start);
    return value;
  }

  // Limits the recursion of ReadValue, ReadObject and ReadArray, so deeply nested input gives an
  // Error instead of exhausting the stack. It runs before the bracket is consumed, so the message
  // points at the bracket that goes too deep.
  void CheckDepth(std::size_t depth) const {
    if (depth > kMaxDepth) {
      Fail("arrays and objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
  }

  Value ReadObject(std::size_t depth) {
    CheckDepth(depth);
    ++at_;  // '{'
    Value object = Value::Object();
    std::unordered_set<std::string> names;
    SkipSpace();
    if (!AtEnd() && Peek() == '}') {
      ++at_;
      return object;
    }
    for (;;) {
      SkipSpace();
      // After a comma the loop comes back here and needs another name, so a trailing comma as in
      // {"a":1,} fails at the brace.
      if (AtEnd() || Peek() != '"') {
        Fail("expected a name in double quotes, found " + Found());
      }
      const std::size_t nameAt = at_;
      std::string name = ReadString();
      // The set takes a copy; the name itself is still needed for the message and is moved into
      // the member below.
      if (!names.insert(name).second) {
        FailAt(nameAt, "the name \"" + name + "\" appears twice in one object");
      }
      SkipSpace();
      Expect(':', "':' after a name");
      SkipSpace();
      Value member = ReadValue(depth);
      object.members().emplace_back(std::move(name), std::move(member));
      SkipSpace();
      if (!AtEnd() && Peek() == ',') {
        ++at_;
        continue;
      }
      Expect('}', "',' or '}'");
      return object;
    }
  }

  Value ReadArray(std::size_t depth) {
    CheckDepth(depth);
    ++at_;  // '['
    Value array = Value::Array();
    SkipSpace();
    if (!AtEnd() && Peek() == ']') {
      ++at_;
      return array;
    }
    for (;;) {
      SkipSpace();
      // A trailing comma fails here: ReadValue finds ']' where a value must begin.
      array.items().push_back(ReadValue(depth));
      SkipSpace();
      if (!AtEnd() && Peek() == ',') {
        ++at_;
        continue;
      }
      Expect(']', "',' or ']'");
      return array;
    }
  }

  // Checks the grammar but converts nothing: the digits are kept as written, so 1.50 or a number
  // too large for a double loses nothing when it is written again.
  std::string ReadNumber() {
    const std::size_t start = at_;
    if (Peek() == '-') {
      ++at_;
    }
    if (AtEnd() || !IsDigit(Peek())) {
      Fail("expected a digit, found " + Found());
    }
    // A leading zero must stand alone: 0, -0 and 0.5 pass, while 012 and -012 fail with the
    // position of the number's first character.
    if (Peek() == '0') {
      ++at_;
      if (!AtEnd() && IsDigit(Peek())) {
        FailAt(start, "a number does not begin with 0 followed by more digits");
      }
    } else {
      SkipDigits();
    }
    if (!AtEnd() && Peek() == '.') {
      ++at_;
      if (AtEnd() || !IsDigit(Peek())) {
        Fail("expected a digit after the decimal point, found " + Found());
      }
      SkipDigits();
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      ++at_;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) {
        ++at_;
      }
      if (AtEnd() || !IsDigit(Peek())) {
        Fail("expected a digit in the exponent, found " + Found());
      }
      SkipDigits();
    }
    return std::string(text_.substr(start, at_ - start));
  }

  void SkipDigits() {
    while (!AtEnd() && IsDigit(Peek())) {
      ++at_;
    }
  }

  unsigned ReadHex4() {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      if (AtEnd()) {
        Fail("expected four hexadecimal digits after \\u, found the end of the text");
      }
      const char byte = Peek();
      unsigned digit = 0;
      if (IsDigit(byte)) {
        digit = static_cast<unsigned>(byte - '0');
      } else if (byte >= 'a' && byte <= 'f') {
        digit = static_cast<unsigned>(byte - 'a' + 10);
      } else if (byte >= 'A' && byte <= 'F') {
        digit = static_cast<unsigned>(byte - 'A' + 10);
      } else {
        Fail("expected four hexadecimal digits after \\u, found " + Found());
      }
      value = value * 16 + digit;
      ++at_;
    }
    return value;
  }

  // Copies plain runs whole and decodes escapes one by one between them. An unclosed string is
  // reported at its opening quote, since the end of the text says little about where the quote was
  // forgotten.
  std::string ReadString() {
    const std::size_t start = at_;
    ++at_;  // '"'
    std::string value;
    for (;;) {
      // The plain run up to the next quote, backslash or control character.
      const std::size_t runStart = at_;
      while (!AtEnd()) {
        const unsigned char byte = static_cast<unsigned char>(Peek());
        if (byte == '"' || byte == '\\' || byte < 0x20) {
          break;
        }
        if (byte < 0x80) {
          ++at_;
          continue;
        }
        // Checking each sequence here keeps malformed bytes from being copied into the value.
        const std::size_t length = Utf8SequenceAt(text_, at_);
        if (length == 0) {
          Fail("a byte that is not UTF-8 (a listing file is UTF-8 text)");
        }
        at_ += length;
      }
      value.append(text_.substr(runStart, at_ - runStart));
      if (AtEnd()) {
        FailAt(start, "this string is never closed: the text ends before its closing '\"'");
      }
      const char byte = Peek();
      if (byte == '"') {
        ++at_;
        return value;
      }
      // The run above stops only at a quote, a backslash or a byte below 0x20, so what is left
      // here is a control character.
      if (byte != '\\') {
        Fail("a control character inside a string (a line break is written \\n)");
      }
      // Kept so that a bad escape is reported at its backslash, although the position has moved on
      // by then.
      const std::size_t escapeAt = at_;
      ++at_;
      if (AtEnd()) {
        FailAt(start, "this string is never closed: the text ends before its closing '\"'");
      }
      const char escape = Peek();
      ++at_;
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          value += escape;
          break;
        case 'b':
          value += '\b';
          break;
        case 'f':
          value += '\f';
          break;
        case 'n':
          value += '\n';
          break;
        case 'r':
          value += '\r';
          break;
        case 't':
          value += '\t';
          break;
        case 'u': {
          std::uint32_t code = ReadHex4();
          // A low surrogate is valid only as the second half of a pair, which the branch below
          // consumes together with its first half.
          if (code >= 0xDC00 && code <= 0xDFFF) {
            FailAt(escapeAt, "\\u escape of a lone low surrogate");
          }
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (!TakeWord("\\u")) {
              FailAt(escapeAt, "\\u escape of a high surrogate without its low surrogate");
            }
            const std::uint32_t low = ReadHex4();
            if (low < 0xDC00 || low > 0xDFFF) {
              FailAt(escapeAt, "\\u escape of a high surrogate without its low surrogate");
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          html::AppendUtf8(value, code);
          break;
        }
        default:
          FailAt(escapeAt, "unknown escape '\\" + std::string(1, escape) + "' in a string");
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Escapes only what JSON requires: quote, backslash and control characters. Bytes from 0x80 up
// pass through unchanged, so UTF-8 text stays readable and is not checked here.
void WriteString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char byte : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // in the comparison with 0x20.
    const auto code = static_cast<unsigned char>(byte);
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (code < 0x20) {
          out += "\\u00";
          out += kHex[code >> 4];
          out += kHex[code & 0xF];
        } else {
          out += byte;
        }
    }
  }
  out += '"';
}

// `indent` is the level of the line the value begins on. The caller has already placed the value
// there, so only the inner lines and the closing bracket are indented, by two spaces a level.
void WriteValue(std::string& out, const Value& value, std::size_t indent) {
  const auto newLine = [&out](std::size_t level) {
    out += '\n';
    out.append(level * 2, ' ');
  };
  switch (value.kind()) {
    case Kind::kNull:
      out += "null";
      break;
    case Kind::kBoolean:
      out += value.boolean() ? "true" : "false";
      break;
    case Kind::kNumber:
      // Written unquoted and as stored, so the text given to Value::Number must already be a JSON
      // number.
      out += value.text();
      break;
    case Kind::kString:
      WriteString(out, value.text());
      break;
    case Kind::kArray:
      if (value.items().empty()) {
        out += "[]";
        break;
      }
      out += '[';
      for (std::size_t i = 0; i < value.items().size(); ++i) {
        if (i > 0) {
          out += ',';
        }
        newLine(indent + 1);
        WriteValue(out, value.items()[i], indent + 1);
      }
      newLine(indent);
      out += ']';
      break;
    case Kind::kObject:
      if (value.members().empty()) {
        out += "{}";
        break;
      }
      out += '{';
      for (std::size_t i = 0; i < value.members().size(); ++i) {
        if (i > 0) {
          out += ',';
        }
        newLine(indent + 1);
        WriteString(out, value.members()[i].first);
        out += ": ";
        WriteValue(out, value.members()[i].second, indent + 1);
      }
      newLine(indent);
      out += '}';
      break;
  }
}

}  // namespace

// The position is part of what() and is also kept apart from the bare problem, so a caller can use
// either one.
Error::Error(Position where, const std::string& problem)
    : std::runtime_error("line " + std::to_string(where.line) + ", column " +
                         std::to_string(where.column) + ": " + problem),
      where_(where),
      problem_(problem) {}

Value Value::Boolean(bool value) {
  Value result;
  result.kind_ = Kind::kBoolean;
  result.boolean_ = value;
  return result;
}

Value Value::Number(std::string text) {
  Value result;
  result.kind_ = Kind::kNumber;
  result.text_ = std::move(text);
  return result;
}

Value Value::String(std::string utf8) {
  Value result;
  result.kind_ = Kind::kString;
  result.text_ = std::move(utf8);
  return result;
}

Value Value::Array(std::vector<Value> items) {
  Value result;
  result.kind_ = Kind::kArray;
  result.items_ = std::move(items);
  return result;
}

Value Value::Object(std::vector<Member> members) {
  Value result;
  result.kind_ = Kind::kObject;
  result.members_ = std::move(members);
  return result;
}

// Offsets are left out, so equal values from different places in a text compare equal. Numbers
// compare as text, making 1 and 1.0 different, and the order of members counts.
bool Value::operator==(const Value& other) const {
  return kind_ == other.kind_ && boolean_ == other.boolean_ && text_ == other.text_ &&
         items_ == other.items_ && members_ == other.members_;
}

// The tree holds its own strings, so `text` is needed only during the call.
Value Parse(std::string_view text) {
  return Reader(text).ReadDocument();
}

std::string Write(const Value& value) {
  std::string out;
  WriteValue(out, value, 0);
  out += '\n';
  return out;
}

// Columns count characters, not bytes. In "é\r\nb" offset 4 is the b: é takes two bytes but one
// column, CR LF is one break, and the b is at column 1 of the next line.
Position PositionAt(std::string_view text, std::size_t offset) {
  Position position;
  std::size_t at = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  // An offset past the end gives the position of the end.
  offset = std::min(offset, text.size());
  while (at < offset) {
    const char byte = text[at];
    if (byte == '\r' || byte == '\n') {
      at += byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
      ++position.line;
      position.column = 1;
      continue;
    }
    const std::size_t length = Utf8SequenceAt(text, at);
    // A byte that is not UTF-8 counts as one column, which also keeps the loop moving.
    at += length == 0 ? 1 : length;
    ++position.column;
  }
  return position;
}

}  // namespace bidquill::json
