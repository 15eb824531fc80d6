#include "check/page_characters.h"

#include <algorithm>
#include <string>

#include "check/html_text.h"
#include "check/page_encoding.h"

namespace bidquill {
namespace {

struct FormName {
  std::string_view name;
  CharacterForm form;
};

// The labels and names of the multi-byte encodings browsers and the system's converters know.
constexpr FormName kForms[] = {
    {"utf-8", CharacterForm::kUtf8},
    {"utf-16le", CharacterForm::kUtf16Le},
    {"utf-16be", CharacterForm::kUtf16Be},
    {"shift_jis", CharacterForm::kShiftJis},
    {"shift-jis", CharacterForm::kShiftJis},
    {"sjis", CharacterForm::kShiftJis},
    {"ms_kanji", CharacterForm::kShiftJis},
    {"csshiftjis", CharacterForm::kShiftJis},
    {"windows-31j", CharacterForm::kShiftJis},
    {"x-sjis", CharacterForm::kShiftJis},
    {"cp932", CharacterForm::kShiftJis},
    {"euc-jp", CharacterForm::kEucJp},
    {"x-euc-jp", CharacterForm::kEucJp},
    {"cseucpkdfmtjapanese", CharacterForm::kEucJp},
    {"gb18030", CharacterForm::kGb18030},
    {"gbk", CharacterForm::kDoubleByte},
    {"gb2312", CharacterForm::kDoubleByte},
    {"cp936", CharacterForm::kDoubleByte},
    {"windows-936", CharacterForm::kDoubleByte},
    {"big5", CharacterForm::kDoubleByte},
    {"big5-hkscs", CharacterForm::kDoubleByte},
    {"cn-big5", CharacterForm::kDoubleByte},
    {"csbig5", CharacterForm::kDoubleByte},
    {"x-x-big5", CharacterForm::kDoubleByte},
    {"euc-kr", CharacterForm::kDoubleByte},
    {"cseuckr", CharacterForm::kDoubleByte},
    {"korean", CharacterForm::kDoubleByte},
    {"ks_c_5601-1987", CharacterForm::kDoubleByte},
    {"windows-949", CharacterForm::kDoubleByte},
    {"cp949", CharacterForm::kDoubleByte},
};

unsigned char Byte(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

bool Within(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

bool IsWide(CharacterForm form) {
  return form == CharacterForm::kUtf16Le || form == CharacterForm::kUtf16Be;
}

// The UTF-16 unit at `at`, which must have both its bytes.
unsigned Unit(CharacterForm form, std::string_view bytes, std::size_t at) {
  const unsigned first = Byte(bytes, at);
  const unsigned second = Byte(bytes, at + 1);
  return form == CharacterForm::kUtf16Le ? first | second << 8 : first << 8 | second;
}

// The lead byte at `at` takes `length` bytes in all when that many are left, else stands alone.
std::size_t WithTrail(std::string_view bytes, std::size_t at, std::size_t length) {
  return bytes.size() - at >= length ? length : 1;
}

// The length of the line break at `at` in a UTF-16 page, or 0 when there is none.
std::size_t WideBreakAt(CharacterForm form, std::string_view page, std::size_t at) {
  if (page.size() - at < 2) {
    return 0;
  }
  const unsigned unit = Unit(form, page, at);
  if (unit == '\r') {
    return page.size() - at >= 4 && Unit(form, page, at + 2) == '\n' ? 4 : 2;
  }
  return unit == '\n' || unit == 0x2029 ? 2 : 0;
}

// Goes through a page once, from one offset to the next, keeping the line it is on and how far
// it has counted the columns of that line.
class Walker {
 public:
  Walker(std::string_view page, CharacterForm form, StopPoll& poll)
      : page_(page),
        form_(form),
        poll_(poll),
        lineStart_(DroppedMark(form, page)),
        counted_(lineStart_) {
    poll_.Restart();
  }

  TextPosition At(std::size_t target) {
    target = std::max(target, DroppedMark(form_, page_));
    if (IsWide(form_)) {
      return WideAt(target);
    }
    // The LF of a CR LF pair is the place of the pair.
    if (target > 0 && target < page_.size() && page_[target] == '\n' && page_[target - 1] == '\r') {
      --target;
    }
    for (;;) {
      const auto [at, length] = NextBreak(lineStart_);
      if (at == std::string_view::npos || at + length > target) {
        break;
      }
      ++line_;
      lineStart_ = counted_ = at + length;
      column_ = 1;
      poll_.At(at);
    }
    CountTo(target);
    return {line_, column_};
  }

 private:
  struct Break {
    std::size_t at;
    std::size_t length;
  };

  // The first line break at or after `from` in a page of 8-bit characters: CR and LF are never
  // part of another character there. Each kind of break is searched for once per place, so the
  // whole walk stays linear.
  Break NextBreak(std::size_t from) {
    const std::size_t lf = lf_.From(page_, from);
    const std::size_t cr = cr_.From(page_, from);
    Break found{std::min(lf, cr), 1};
    if (found.at != std::string_view::npos && found.at == cr && found.at + 1 < page_.size() &&
        page_[found.at + 1] == '\n') {
      found.length = 2;
    }
    if (form_ == CharacterForm::kUtf8) {
      // U+2029 is E2 80 A9, and E2 only ever leads a sequence.
      std::size_t paragraph = paragraph_.From(page_, from);
      while (paragraph < found.at && page_.substr(paragraph, 3) != "\xE2\x80\xA9") {
        paragraph = paragraph_.From(page_, paragraph + 1);
      }
      if (paragraph < found.at) {
        found = {paragraph, 3};
      }
    }
    return found;
  }

  // The next place of one byte, searched for only when the place found before lies behind.
  class ByteSearch {
   public:
    explicit ByteSearch(char byte) : byte_(byte) {}

    std::size_t From(std::string_view page, std::size_t from) {
      if (!exhausted_ && (next_ == std::string_view::npos || next_ < from)) {
        next_ = page.find(byte_, from);
        exhausted_ = next_ == std::string_view::npos;
      }
      return next_;
    }

   private:
    char byte_;
    std::size_t next_ = std::string_view::npos;
    bool exhausted_ = false;
  };

  void CountTo(std::size_t target) {
    while (counted_ < target) {
      poll_.At(counted_);
      const std::size_t length = CharacterLength(form_, page_, counted_);
      if (counted_ + length > target) {
        break;
      }
      counted_ += length;
      ++column_;
    }
  }

  TextPosition WideAt(std::size_t target) {
    while (counted_ < target) {
      poll_.At(counted_);
      if (const std::size_t length = WideBreakAt(form_, page_, counted_); length != 0) {
        if (counted_ + length > target) {
          break;
        }
        counted_ += length;
        ++line_;
        column_ = 1;
        continue;
      }
      const std::size_t length = CharacterLength(form_, page_, counted_);
      if (counted_ + length > target) {
        break;
      }
      counted_ += length;
      ++column_;
    }
    return {line_, column_};
  }

  std::string_view page_;
  CharacterForm form_;
  StopPoll& poll_;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
  std::size_t lineStart_;
  std::size_t counted_;  // the columns are counted up to here
  ByteSearch lf_{'\n'};
  ByteSearch cr_{'\r'};
  ByteSearch paragraph_{'\xE2'};
};

}  // namespace

CharacterForm FormOfEncoding(std::string_view encoding) {
  std::string name(encoding);
  std::transform(name.begin(), name.end(), name.begin(), html::Lower);
  const auto found = std::find_if(std::begin(kForms), std::end(kForms),
                                  [&name](const FormName& form) { return form.name == name; });
  return found != std::end(kForms) ? found->form : CharacterForm::kSingleByte;
}

std::size_t CharacterLength(CharacterForm form, std::string_view bytes, std::size_t at) {
  const unsigned char lead = Byte(bytes, at);
  switch (form) {
    case CharacterForm::kSingleByte:
      return 1;
    case CharacterForm::kUtf8:
      return lead < 0x80 ? 1 : std::max<std::size_t>(1, Utf8SequenceAt(bytes, at));
    case CharacterForm::kShiftJis:
      return Within(lead, 0x81, 0x9F) || Within(lead, 0xE0, 0xFC) ? WithTrail(bytes, at, 2) : 1;
    case CharacterForm::kEucJp:
      return lead == 0x8F                               ? WithTrail(bytes, at, 3)
             : lead == 0x8E || Within(lead, 0xA1, 0xFE) ? WithTrail(bytes, at, 2)
                                                        : 1;
    case CharacterForm::kDoubleByte:
      return Within(lead, 0x81, 0xFE) ? WithTrail(bytes, at, 2) : 1;
    case CharacterForm::kGb18030:
      if (!Within(lead, 0x81, 0xFE)) {
        return 1;
      }
      return bytes.size() - at >= 2 && Within(Byte(bytes, at + 1), '0', '9')
                 ? WithTrail(bytes, at, 4)
                 : WithTrail(bytes, at, 2);
    case CharacterForm::kUtf16Le:
    case CharacterForm::kUtf16Be: {
      if (bytes.size() - at < 2) {
        return 1;
      }
      const unsigned unit = Unit(form, bytes, at);
      return unit >= 0xD800 && unit <= 0xDBFF && bytes.size() - at >= 4 &&
                     Unit(form, bytes, at + 2) >= 0xDC00 && Unit(form, bytes, at + 2) <= 0xDFFF
                 ? 4
                 : 2;
    }
  }
  return 1;
}

std::size_t DroppedMark(CharacterForm form, std::string_view bytes) {
  switch (form) {
    case CharacterForm::kUtf8:
      return bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    case CharacterForm::kUtf16Le:
      return bytes.starts_with("\xFF\xFE") ? 2 : 0;
    case CharacterForm::kUtf16Be:
      return bytes.starts_with("\xFE\xFF") ? 2 : 0;
    default:
      return 0;
  }
}

std::vector<TextPosition> PositionsOf(std::string_view page, CharacterForm form,
                                      const std::vector<std::size_t>& offsets, StopPoll& poll) {
  std::vector<TextPosition> positions;
  positions.reserve(offsets.size());
  Walker walker(page, form, poll);
  for (const std::size_t offset : offsets) {
    positions.push_back(walker.At(offset));
  }
  return positions;
}

std::size_t OffsetAfterCharacters(std::string_view page, CharacterForm form, std::size_t limit) {
  std::size_t at = DroppedMark(form, page);
  if (form == CharacterForm::kSingleByte) {
    return page.size() - at > limit ? at + limit : page.size();
  }
  for (std::size_t count = 0; count < limit && at < page.size(); ++count) {
    if (form == CharacterForm::kUtf8) {
      // A run of ASCII is a character a byte: passed over whole, up to the limit.
      const std::size_t runEnd = AsciiRunEnd(page.substr(0, at + (limit - count)), at);
      count += runEnd - at;
      at = runEnd;
      if (count == limit || at == page.size()) {
        break;
      }
    }
    at += CharacterLength(form, page, at);
  }
  return at;
}

std::size_t CharacterCount(std::string_view page, CharacterForm form, StopPoll& poll) {
  std::size_t at = DroppedMark(form, page);
  if (form == CharacterForm::kSingleByte) {
    return page.size();
  }
  poll.Restart();
  if (form == CharacterForm::kUtf8) {
    return ReadUtf8(page.substr(at), poll).characters;
  }
  std::size_t count = 0;
  for (; at < page.size(); ++count) {
    poll.At(at);
    at += CharacterLength(form, page, at);
  }
  return count;
}

}  // namespace bidquill
