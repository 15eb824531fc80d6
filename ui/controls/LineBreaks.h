#pragma once

#include <QString>
#include <QStringView>

namespace bidquill {

// Makes every line break of a text that comes in parts one '\n': CR LF, a lone CR, a lone LF and
// U+2029 (paragraph separator) each end a line, as the page check counts lines. A CR that ends one
// part and an LF that begins the next are one break. U+2028 (line separator) ends no line.
//
// Example: the parts "a\r" and "\nb\rc" give "a\n" and "b\nc": two breaks, three lines.
class LineBreaks {
 public:
  // The part with its breaks made '\n'.
  QString Plain(QString part);

  // The longest line so far, in UTF-16 code units, its break not counted.
  qsizetype LongestLine() const { return longest_; }

 private:
  bool afterCr_ = false;
  qsizetype line_ = 0;  // the length of the line so far
  qsizetype longest_ = 0;
};

// A whole text with its breaks made '\n'.
QString WithPlainBreaks(QString text);

}  // namespace bidquill
