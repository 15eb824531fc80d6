#include "check/css_reading.h"

#include <vector>

#include "check/character_references.h"
#include "check/html_text.h"

namespace bidquill::css {
namespace {

bool IsNewline(char c) {
  return c == '\n' || c == '\r' || c == '\f';
}

bool IsWhitespace(char c) {
  return c == ' ' || c == '\t' || IsNewline(c);
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

bool IsNameStart(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return (lower >= 'a' && lower <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameCharacter(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-';
}

// The characters that make an unquoted url( bad.
bool EndsUrl(char c) {
  return c == '"' || c == '\'' || c == '(' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// Whether a name is `lowerWord` in any case (CSS names ignore the case of ASCII letters only).
bool IsWord(std::string_view name, std::string_view lowerWord) {
  return name.size() == lowerWord.size() && html::StartsWithNoCase(name, lowerWord);
}

class Reader {
 public:
  Reader(std::string_view css, CssHandler& handler) : css_(css), handler_(handler) {}

  void Run() {
    while (at_ < css_.size()) {
      const char c = css_[at_];
      if (c == '/' && Peek(1) == '*') {
        SkipComment();
      } else if (c == '"' || c == '\'') {
        const std::size_t begin = at_ + 1;
        std::string value;
        const bool whole = ReadString(value);
        if (InImageSet() && whole) {
          handler_.Address("image-set()", value, begin, at_ - 1);
        }
      } else if (c == '@' && StartsName(at_ + 1)) {
        ++at_;
        if (ReadNameIs("import")) {
          Import();
        }
      } else if (c == '(') {
        ++depth_;
        ++at_;
      } else if (c == ')') {
        if (depth_ > 0) {
          --depth_;
        }
        while (!imageSets_.empty() && imageSets_.back() > depth_) {
          imageSets_.pop_back();
        }
        ++at_;
      } else if (c >= '0' && c <= '9') {
        SkipNumber();
      } else if (StartsName(at_)) {
        IdentLike();
      } else {
        ++at_;
      }
    }
  }

 private:
  char Peek(std::size_t ahead) const {
    return at_ + ahead < css_.size() ? css_[at_ + ahead] : '\0';
  }

  bool InImageSet() const { return !imageSets_.empty(); }

  void SkipComment() {
    const std::size_t close = css_.find("*/", at_ + 2);
    at_ = close == std::string_view::npos ? css_.size() : close + 2;
  }

  void SkipWhitespaceAndComments() {
    for (;;) {
      while (at_ < css_.size() && IsWhitespace(css_[at_])) {
        ++at_;
      }
      if (at_ + 1 < css_.size() && css_[at_] == '/' && css_[at_ + 1] == '*') {
        SkipComment();
      } else {
        return;
      }
    }
  }

  // A backslash at `at` that starts an escape: not one before a line break.
  bool ValidEscape(std::size_t at) const {
    return at < css_.size() && css_[at] == '\\' && at + 1 < css_.size() && !IsNewline(css_[at + 1]);
  }

  bool StartsName(std::size_t at) const {
    if (at >= css_.size()) {
      return false;
    }
    const char c = css_[at];
    if (c == '-') {
      return at + 1 < css_.size() &&
             (IsNameStart(css_[at + 1]) || css_[at + 1] == '-' || ValidEscape(at + 1));
    }
    return IsNameStart(c) || ValidEscape(at);
  }

  // Reads the escape at `at_` (the backslash) into `out`.
  void ReadEscape(std::string& out) {
    ++at_;
    if (at_ >= css_.size()) {
      html::AppendUtf8(out, 0xFFFD);
      return;
    }
    if (!IsHexDigit(css_[at_])) {
      out += css_[at_++];
      return;
    }
    char32_t value = 0;
    for (std::size_t digits = 0; digits < 6 && at_ < css_.size() && IsHexDigit(css_[at_]);
         ++digits, ++at_) {
      const char c = html::Lower(css_[at_]);
      value = value * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (at_ < css_.size() && IsWhitespace(css_[at_])) {
      // One whitespace ends the escape; CR LF counts as one.
      at_ += css_.substr(at_, 2) == "\r\n" ? 2 : 1;
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      value = 0xFFFD;
    }
    html::AppendUtf8(out, value);
  }

  // A name from `at_`: as written when it holds no escape (most do), else decoded into
  // `buffer`.
  std::string_view ReadName(std::string& buffer) {
    const std::size_t begin = at_;
    while (at_ < css_.size() && IsNameCharacter(css_[at_])) {
      ++at_;
    }
    if (!ValidEscape(at_)) {
      return css_.substr(begin, at_ - begin);
    }
    buffer.assign(css_.substr(begin, at_ - begin));
    while (at_ < css_.size()) {
      if (IsNameCharacter(css_[at_])) {
        buffer += css_[at_++];
      } else if (ValidEscape(at_)) {
        ReadEscape(buffer);
      } else {
        break;
      }
    }
    return buffer;
  }

  // Reads a name and tells whether it is `lowerWord`, in any case.
  bool ReadNameIs(std::string_view lowerWord) {
    std::string buffer;
    return IsWord(ReadName(buffer), lowerWord);
  }

  // A string from its quote at `at_`; false when a line break cuts it short.
  bool ReadString(std::string& value) {
    const char quote = css_[at_++];
    while (at_ < css_.size()) {
      const char c = css_[at_];
      if (c == quote) {
        ++at_;
        return true;
      }
      if (IsNewline(c)) {
        return false;  // a bad string: the line break is read again as whitespace
      }
      if (c == '\\') {
        if (at_ + 1 >= css_.size()) {
          ++at_;
        } else if (IsNewline(css_[at_ + 1])) {
          at_ += css_.substr(at_ + 1, 2) == "\r\n" ? 3 : 2;
        } else {
          ReadEscape(value);
        }
        continue;
      }
      // A run of plain characters is taken at once.
      const std::size_t run = at_;
      while (at_ < css_.size() && css_[at_] != quote && css_[at_] != '\\' &&
             !IsNewline(css_[at_])) {
        ++at_;
      }
      value.append(css_.substr(run, at_ - run));
    }
    return true;  // the CSS ended it
  }

  void SkipNumber() {
    while (at_ < css_.size() && ((css_[at_] >= '0' && css_[at_] <= '9') || css_[at_] == '.')) {
      ++at_;
    }
    // A unit or "%" belongs to the number.
    if (StartsName(at_)) {
      std::string unit;
      ReadName(unit);
    }
  }

  // The address of an unquoted url(...) from `at_` (after "(" and its whitespace); false for a
  // bad one, which ends at the next ")".
  bool ReadUrl(std::string& value, std::size_t& end) {
    while (at_ < css_.size()) {
      const char c = css_[at_];
      if (c == ')') {
        end = at_++;
        return true;
      }
      if (IsWhitespace(c)) {
        end = at_;
        SkipWhitespace();
        if (at_ >= css_.size() || css_[at_] == ')') {
          at_ += at_ < css_.size() ? 1 : 0;
          return true;
        }
        break;
      }
      if (EndsUrl(c)) {
        break;
      }
      if (c == '\\') {
        if (!ValidEscape(at_)) {
          break;
        }
        ReadEscape(value);
        continue;
      }
      // A run of plain characters is taken at once.
      const std::size_t run = at_;
      while (at_ < css_.size() && css_[at_] != ')' && css_[at_] != '\\' &&
             !IsWhitespace(css_[at_]) && !EndsUrl(css_[at_])) {
        ++at_;
      }
      value.append(css_.substr(run, at_ - run));
    }
    if (at_ >= css_.size()) {
      end = at_;
      return true;
    }
    // A bad url: what is left of it up to ")".
    while (at_ < css_.size() && css_[at_] != ')') {
      if (ValidEscape(at_)) {
        std::string ignored;
        ReadEscape(ignored);
      } else {
        ++at_;
      }
    }
    at_ += at_ < css_.size() ? 1 : 0;
    return false;
  }

  void SkipWhitespace() {
    while (at_ < css_.size() && IsWhitespace(css_[at_])) {
      ++at_;
    }
  }

  // After an identifier "url" and its "(": the address, quoted or not. `what` names where it is.
  void Url(std::string_view what) {
    SkipWhitespace();
    if (at_ < css_.size() && (css_[at_] == '"' || css_[at_] == '\'')) {
      // url("...") is a function whose argument is a string.
      ++depth_;
      const std::size_t begin = at_ + 1;
      std::string value;
      if (ReadString(value)) {
        handler_.Address(what, value, begin, at_ - 1);
      }
      return;
    }
    const std::size_t begin = at_;
    std::string value;
    std::size_t end = begin;
    if (ReadUrl(value, end)) {
      handler_.Address(what, value, begin, end);
    }
  }

  void IdentLike() {
    const std::size_t begin = at_;
    std::string buffer;
    const std::string_view name = ReadName(buffer);
    if (at_ < css_.size() && css_[at_] == '(') {
      ++at_;
      if (IsWord(name, "url")) {
        Url("url()");
        return;
      }
      ++depth_;
      if (IsWord(name, "expression")) {
        handler_.ScriptHook("expression(", begin, at_);
      } else if (IsWord(name, "image-set") || IsWord(name, "-webkit-image-set")) {
        imageSets_.push_back(depth_);
      }
      return;
    }
    const bool behavior = IsWord(name, "behavior");
    if (behavior || IsWord(name, "-moz-binding")) {
      const std::size_t nameEnd = at_;
      SkipWhitespaceAndComments();
      if (at_ < css_.size() && css_[at_] == ':') {
        handler_.ScriptHook(behavior ? "behavior:" : "-moz-binding:", begin, nameEnd);
      }
    }
  }

  void Import() {
    SkipWhitespaceAndComments();
    if (at_ >= css_.size()) {
      return;
    }
    if (css_[at_] == '"' || css_[at_] == '\'') {
      const std::size_t begin = at_ + 1;
      std::string value;
      if (ReadString(value)) {
        handler_.Address("@import", value, begin, at_ - 1);
      }
      return;
    }
    if (!StartsName(at_)) {
      return;
    }
    const std::size_t mark = at_;
    if (ReadNameIs("url") && at_ < css_.size() && css_[at_] == '(') {
      ++at_;
      Url("@import");
      return;
    }
    at_ = mark;
  }

  std::string_view css_;
  CssHandler& handler_;
  std::size_t at_ = 0;
  std::size_t depth_ = 0;               // open parentheses and functions
  std::vector<std::size_t> imageSets_;  // the depths of the image-set() functions open
};

}  // namespace

void ReadCss(std::string_view css, CssHandler& handler) {
  Reader(css, handler).Run();
}

}  // namespace bidquill::css
