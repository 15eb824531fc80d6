#include "ui/controls/WindowPlacing.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace bidquill {
namespace {

// While a window is kept centred, how often its frame is looked at, and for how long after it was
// shown: the window manager may frame a window after it was shown without any event telling the
// window so.
constexpr int kFrameLookMs = 50;
constexpr int kFrameLookForMs = 5000;

// How far the window's frame reaches beyond its client area on each side; zero while it has none,
// or while what the window system tells cannot be a frame. The window's own platform window is
// asked: the widget keeps the frame it first learned, which may be none when it asked before the
// window manager had framed the window.
QMargins FrameMargins(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  if (handle == nullptr) {
    return {};
  }
  const QMargins margins = handle->frameMargins();
  if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) {
    return {};
  }
  return margins;
}

// Keeps a window centred, frame included, while it is shown: from the moment it is shown, and
// again whenever its size changes (a message box lays itself out after it was first placed) or its
// own frame turns out other than the one it was centred with. Until the window manager has framed
// the window, the frame is guessed from another window of the program, and a dialog's frame may
// differ from that one (no resize handle); Qt learns the real frame some time after the window
// is shown, on a move or on activation, or with no event at all, so the frame is also looked at
// a few times a second for a while after the window is shown. A move by the seller leaves the
// frame as it is, so it is not undone.
class FrameCentring : public QObject {
 public:
  explicit FrameCentring(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    frameLook_.setInterval(kFrameLookMs);
    connect(&frameLook_, &QTimer::timeout, this, [this] {
      if (!placing_ || shownFor_.hasExpired(kFrameLookForMs)) {
        frameLook_.stop();
      } else if (FrameMargins(*window_) != centredWith_) {
        Centre();
      }
    });
  }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        // A window shown again by the window system (restored from the taskbar) stays where it is.
        if (!event->spontaneous()) {
          placing_ = true;
          Centre();
          shownFor_.start();
          frameLook_.start();
        }
        break;
      case QEvent::Resize:
        if (placing_) {
          Centre();
        }
        break;
      case QEvent::Move:
      case QEvent::WindowActivate:
        // The window system may report, late, a place asked for before the last one (a busy
        // machine lets it answer the requests out of step): the window goes to its last place.
        if (placing_ &&
            (FrameMargins(*window_) != centredWith_ || IsEarlierRequest(window_->pos()))) {
          Centre();
        }
        break;
      case QEvent::Hide:
        placing_ = false;
        frameLook_.stop();
        requested_.clear();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Centre() {
    centredWith_ = FrameMargins(*window_);
    const QMargins margins = ExpectedFrameMargins(*window_);
    const QRect area = window_->screen()->availableGeometry();
    const QSize frame = window_->size().grownBy(margins);
    const QPoint frameTopLeft(area.x() + (area.width() - frame.width()) / 2,
                              area.y() + (area.height() - frame.height()) / 2);
    const QRect client(frameTopLeft + QPoint(margins.left(), margins.top()), window_->size());
    if (window_->geometry() != client) {
      window_->setGeometry(client);
    }
    if (requested_.empty() || requested_.back() != window_->pos()) {
      requested_.push_back(window_->pos());
    }
  }

  bool IsEarlierRequest(QPoint pos) const {
    return !requested_.empty() && pos != requested_.back() &&
           std::find(requested_.begin(), requested_.end(), pos) != requested_.end();
  }

  QWidget* window_;
  bool placing_ = false;
  QMargins centredWith_;  // the window's own frame when it was last centred (none yet: zero)
  std::vector<QPoint> requested_;  // the places asked for since it was shown, the last one last
  QTimer frameLook_;
  QElapsedTimer shownFor_;
};

}  // namespace

QMargins ExpectedFrameMargins(const QWidget& window) {
  if (const QMargins own = FrameMargins(window); !own.isNull()) {
    return own;
  }
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other != &window && other->isVisible()) {
      if (const QMargins margins = FrameMargins(*other); !margins.isNull()) {
        return margins;
      }
    }
  }
  return {};
}

void CentreOnScreen(QWidget* window) {
  new FrameCentring(window);
}

}  // namespace bidquill
