#pragma once

#include <QString>

namespace bidquill {

// A text that comes a part at a time, so that a thread reading it can stop between parts. Each
// call of Next does a bounded amount of work.
class TextSource {
 public:
  virtual ~TextSource() = default;

  // Puts the next part of the text into `part` (empty when this call produced no text yet);
  // false once the text is complete, true while more is to come.
  virtual bool Next(QString& part) = 0;
};

}  // namespace bidquill
