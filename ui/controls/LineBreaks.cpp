#include "ui/controls/LineBreaks.h"

#include <algorithm>
#include <utility>

namespace bidquill {

QString LineBreaks::Plain(QString part) {
  // In place: the text only gets shorter.
  QChar* const data = part.data();
  const qsizetype size = part.size();
  qsizetype kept = 0;
  for (qsizetype at = 0; at < size; ++at) {
    const char16_t character = data[at].unicode();
    if (character == u'\n' && afterCr_) {
      afterCr_ = false;  // the LF of a CR LF whose CR already ended the line
      continue;
    }
    afterCr_ = character == u'\r';
    if (character == u'\n' || character == u'\r' || character == u'\u2029') {
      longest_ = std::max(longest_, line_);
      line_ = 0;
      data[kept++] = QChar(u'\n');
    } else {
      ++line_;
      data[kept++] = data[at];
    }
  }
  longest_ = std::max(longest_, line_);
  part.truncate(kept);
  return part;
}

QString WithPlainBreaks(QString text) {
  return LineBreaks().Plain(std::move(text));
}

}  // namespace bidquill
