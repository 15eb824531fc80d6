#pragma once

#include <QMessageBox>
#include <QRect>
#include <QString>
#include <QStringList>

#include "support/next_dialog.h"

namespace bidquill::testing {

// What a message box showed, and where.
struct ShownMessage {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QRect frame;       // the whole window, frame included
  QRect screenArea;  // the work area of its screen

  // Centred to the pixel (an odd difference in size leaves half a pixel over on one side).
  bool IsCentred() const;
};

// Records the next message box and closes it with its first button.
class NextMessage {
 public:
  NextMessage();

  bool Answered() const { return dialog_.Answered(); }
  const ShownMessage& Shown() const { return shown_; }

 private:
  void Record(QMessageBox& box);

  ShownMessage shown_;
  NextDialog<QMessageBox> dialog_;
};

}  // namespace bidquill::testing
