#pragma once

// A small, strict JSON reader and writer (RFC 8259) for the listing files: UTF-8 text only, no
// comments, no trailing commas, no duplicate names in one object. A value keeps what is needed to
// write it again as it was read: numbers keep their text, objects keep the order of their names.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bidquill::json {

// A place in the text: lines and columns count from 1, a column is a character (not a byte), and
// CR LF, a lone CR and a lone LF each end a line.
struct Position {
  std::size_t line = 1;
  std::size_t column = 1;

  bool operator==(const Position&) const = default;
};

// The text is not JSON, or not the JSON the caller wants: `problem` says what is wrong at `where`.
// what() is "line L, column C: problem".
class Error : public std::runtime_error {
 public:
  Error(Position where, const std::string& problem);

  Position where() const { return where_; }
  const std::string& problem() const { return problem_; }

 private:
  Position where_;
  std::string problem_;
};

enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };

class Value;
using Member = std::pair<std::string, Value>;

class Value {
 public:
  Value() = default;
  static Value Null() { return Value(); }
  static Value Boolean(bool value);
  // `text` must be a JSON number as written.
  static Value Number(std::string text);
  static Value String(std::string utf8);
  static Value Array(std::vector<Value> items = {});
  static Value Object(std::vector<Member> members = {});

  Kind kind() const { return kind_; }
  bool boolean() const { return boolean_; }
  // The number's text, or the string's UTF-8 bytes.
  const std::string& text() const { return text_; }
  const std::vector<Value>& items() const { return items_; }
  std::vector<Value>& items() { return items_; }
  const std::vector<Member>& members() const { return members_; }
  std::vector<Member>& members() { return members_; }
  // Where the value begins in the text it was read from, in bytes (see PositionAt).
  std::size_t offset() const { return offset_; }
  void set_offset(std::size_t offset) { offset_ = offset; }

  bool operator==(const Value& other) const;

 private:
  Kind kind_ = Kind::kNull;
  bool boolean_ = false;
  std::string text_;
  std::vector<Value> items_;
  std::vector<Member> members_;
  std::size_t offset_ = 0;
};

// The deepest nesting of arrays and objects Parse accepts.
inline constexpr std::size_t kMaxDepth = 256;

// Reads one JSON value that makes up the whole text (white space around it allowed). A UTF-8
// byte-order mark at the start is skipped. Throws Error at the first thing that is not strict
// JSON: bytes that are not UTF-8, control characters in strings, escapes of lone surrogates,
// duplicate names in an object, nesting deeper than kMaxDepth, or anything after the value.
Value Parse(std::string_view text);

// The value as JSON text, two spaces per level of nesting, names in their order, a line break at
// the end. Strings are written as UTF-8 with only what JSON requires escaped (quote, backslash
// and control characters); `/` and non-ASCII characters stay as they are.
std::string Write(const Value& value);

// The line and column of the byte at `offset` of text (a byte-order mark at the start takes no
// column).
Position PositionAt(std::string_view text, std::size_t offset);

}  // namespace bidquill::json
