#pragma once

#include <vector>

#include <QString>
#include <QStringView>

namespace bidquill {

// A stretch of text whose every line break is one '\n', with the number of breaks before every
// kStride-th character, so that finding a break or counting the breaks before a place reads at
// most kStride characters however long the text is. Text is only ever added at the end, so what
// was once in it stays where it is.
//
// Example: in "ab\ncd\ne" there are 2 breaks; BreaksBefore(4) is 1 and BreakAt(1) is 5.
class TextChunk {
 public:
  static constexpr qsizetype kStride = 8192;

  TextChunk() = default;
  explicit TextChunk(QString text);

  void Append(QStringView text);

  const QString& Text() const { return text_; }
  qsizetype Size() const { return text_.size(); }
  qsizetype Breaks() const { return breaks_; }

  // The number of breaks in the text before `offset` (0 <= offset <= Size()).
  qsizetype BreaksBefore(qsizetype offset) const;

  // The offset of the break that has n breaks before it (0 <= n < Breaks()).
  qsizetype BreakAt(qsizetype n) const;

 private:
  QString text_;
  // before_[i]: the number of breaks before offset i * kStride, for every such offset <= Size().
  std::vector<qsizetype> before_{0};
  qsizetype breaks_ = 0;
};

// The number of '\n' in the text.
qsizetype CountBreaks(QStringView text);

}  // namespace bidquill
