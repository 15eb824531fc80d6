#include "ui/controls/TextChunk.h"

#include <algorithm>
#include <utility>

namespace bidquill {

qsizetype CountBreaks(QStringView text) {
  return static_cast<qsizetype>(std::count(text.begin(), text.end(), u'\n'));
}

TextChunk::TextChunk(QString text) {
  Append(text);
}

void TextChunk::Append(QStringView text) {
  const qsizetype oldSize = text_.size();
  text_.append(text);
  // Breaks counted up to each stride boundary passed, then to the end.
  qsizetype counted = oldSize;
  qsizetype boundary = static_cast<qsizetype>(before_.size()) * kStride;
  while (boundary <= text_.size()) {
    breaks_ += CountBreaks(QStringView(text_).sliced(counted, boundary - counted));
    before_.push_back(breaks_);
    counted = boundary;
    boundary += kStride;
  }
  breaks_ += CountBreaks(QStringView(text_).sliced(counted));
}

qsizetype TextChunk::BreaksBefore(qsizetype offset) const {
  const qsizetype stride = offset / kStride;
  const qsizetype from = stride * kStride;
  return before_[static_cast<std::size_t>(stride)] +
         CountBreaks(QStringView(text_).sliced(from, offset - from));
}

qsizetype TextChunk::BreakAt(qsizetype n) const {
  // The last stride boundary with at most n breaks before it: the break lies after it, and
  // before the next boundary.
  const auto after = std::upper_bound(before_.begin(), before_.end(), n);
  const auto stride = static_cast<qsizetype>(after - before_.begin()) - 1;
  qsizetype left = n - before_[static_cast<std::size_t>(stride)];
  const char16_t* data = reinterpret_cast<const char16_t*>(text_.constData());
  const char16_t* at = data + stride * kStride;
  const char16_t* end = data + text_.size();
  for (;; ++at) {
    at = std::find(at, end, u'\n');
    if (left == 0 || at == end) {
      break;
    }
    --left;
  }
  return at - data;
}

}  // namespace bidquill
