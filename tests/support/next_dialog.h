#pragma once

#include <functional>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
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

}  // namespace bidquill::testing
