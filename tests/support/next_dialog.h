#pragma once

#include <functional>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTimer>

namespace bidquill::testing {

// Answers the next modal dialog of the given type while the code under test waits in its exec():
// a timer looks for it and, once it is the active window as the seller would see it, hands it to
// the answer, which must close it. A dialog that does not show, or that the answer leaves open, is
// closed after five seconds so that the test cannot hang; Answered() is then false.
template <typename Dialog>
class NextDialog {
 public:
  explicit NextDialog(std::function<void(Dialog&)> answer) : answer_(std::move(answer)) {
    waited_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(10);
  }

  bool Answered() const { return answered_ && !leftOpen_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<Dialog*>(modal);
    if (!answered_ && dialog != nullptr && dialog->isActiveWindow()) {
      answered_ = true;
      answer_(*dialog);
    } else if (waited_.hasExpired(5000)) {
      timer_.stop();
      if (modal != nullptr) {
        leftOpen_ = true;
        modal->close();
      }
    } else if (answered_ && dialog == nullptr) {
      timer_.stop();
    }
  }

  std::function<void(Dialog&)> answer_;
  QTimer timer_;
  QElapsedTimer waited_;
  bool answered_ = false;
  bool leftOpen_ = false;
};

// What a message box showed, and where.
struct ShownMessage {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QRect frame;       // the whole window, frame included
  QRect screenArea;  // the work area of its screen

  // Centred to the pixel (an odd difference in size leaves half a pixel over on one side).
  bool IsCentred() const {
    const auto offCentre = [](int start, int size, int areaStart, int areaSize) {
      return std::abs(2 * (start - areaStart) + size - areaSize);
    };
    return offCentre(frame.x(), frame.width(), screenArea.x(), screenArea.width()) <= 1 &&
           offCentre(frame.y(), frame.height(), screenArea.y(), screenArea.height()) <= 1;
  }
};

// Records the next message box and closes it with its first button.
class NextMessage {
 public:
  NextMessage()
      : dialog_([this](QMessageBox& box) {
          shown_.caption = box.windowTitle();
          shown_.text = box.text();
          shown_.icon = box.icon();
          for (QAbstractButton* button : box.buttons()) {
            shown_.buttons << button->text().remove(u'&');
          }
          shown_.frame = box.frameGeometry();
          shown_.screenArea = box.screen()->availableGeometry();
          box.buttons().front()->click();
        }) {}

  bool Answered() const { return dialog_.Answered(); }
  const ShownMessage& Shown() const { return shown_; }

 private:
  ShownMessage shown_;
  NextDialog<QMessageBox> dialog_;
};

}  // namespace bidquill::testing
