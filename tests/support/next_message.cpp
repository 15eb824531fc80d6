/*
 * Copies what a message box shows while it is still open, then clicks its first button to end it.
 */
#include "support/next_message.h"

#include <cstdlib>

#include <QAbstractButton>
#include <QScreen>

namespace bidquill::testing {

bool ShownMessage::IsCentred() const {
  const auto offCentre = [](int start, int size, int areaStart, int areaSize) {
    // Twice the distance between the centres, to stay in whole numbers: size 101 at 49 in an area
    // of 200 gives |98 + 101 - 200| = 1, still centred.
    return std::abs(2 * (start - areaStart) + size - areaSize);
  };
  return offCentre(frame.x(), frame.width(), screenArea.x(), screenArea.width()) <= 1 &&
         offCentre(frame.y(), frame.height(), screenArea.y(), screenArea.height()) <= 1;
}

NextMessage::NextMessage() : dialog_([this](QMessageBox& box) { Record(box); }) {}

void NextMessage::Record(QMessageBox& box) {
  shown_.caption = box.windowTitle();
  shown_.text = box.text();
  shown_.icon = box.icon();
  for (QAbstractButton* button : box.buttons()) {
    shown_.buttons << button->text().remove(u'&');
  }
  shown_.frame = box.frameGeometry();
  shown_.screenArea = box.screen()->availableGeometry();
  box.buttons().front()->click();
}

}  // namespace bidquill::testing
