#include "ui/windows/FixedFrame.h"

#include <QEvent>
#include <QWidget>

namespace bidquill {
namespace {

// Puts the window's own size back after every change of size or state that leaves it neither
// maximised nor minimised.
class SizeKeeper : public QObject {
 public:
  SizeKeeper(QWidget* window, QSize size) : QObject(window), window_(window), size_(size) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Resize || type == QEvent::WindowStateChange) && !checkPending_) {
      // Window managers report a new state and the size that goes with it one after the other, in
      // either order; the check waits until both have arrived.
      checkPending_ = true;
      QMetaObject::invokeMethod(this, &SizeKeeper::PutSizeBack, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void PutSizeBack() {
    checkPending_ = false;
    const Qt::WindowStates free = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    if (!(window_->windowState() & free) && window_->size() != size_) {
      window_->resize(size_);
    }
  }

  QWidget* window_;
  QSize size_;
  bool checkPending_ = false;
};

}  // namespace

void KeepSizeUnlessMaximised(QWidget* window, QSize size) {
  // A window whose smallest size equals its largest gets no maximise button from any window
  // manager, so only the smallest is set.
  window->setMinimumSize(size);
  window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window->resize(size);
  new SizeKeeper(window, size);
  RemoveSizingBorder(window);
}

}  // namespace bidquill
