#include "ui/controls/CHButton.h"

#include <algorithm>
#include <cmath>

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTransform>
#include <QWindow>

namespace {

// Fills rectangles given in logical pixels on whole device pixels. Every logical edge is rounded
// to the nearest device pixel edge, so lines stay sharp at any device pixel ratio and rectangles
// that touch in logical pixels neither overlap nor leave a gap on the device.
class DevicePixelFiller {
 public:
  explicit DevicePixelFiller(QPainter& painter)
      : painter_(painter), toDevice_(painter.deviceTransform()) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setWorldTransform(toDevice_.inverted(), /*combine=*/true);
  }
  ~DevicePixelFiller() { painter_.restore(); }
  DevicePixelFiller(const DevicePixelFiller&) = delete;
  DevicePixelFiller& operator=(const DevicePixelFiller&) = delete;

  void Fill(const QRect& logical, QRgb color) {
    if (logical.isEmpty()) {
      return;
    }
    const QRectF mapped = toDevice_.mapRect(QRectF(logical));
    const QPoint topLeft(qRound(mapped.left()), qRound(mapped.top()));
    const QPoint endExclusive(qRound(mapped.right()), qRound(mapped.bottom()));
    painter_.fillRect(QRect(topLeft, endExclusive - QPoint(1, 1)), QColor::fromRgb(color));
  }

 private:
  QPainter& painter_;
  QTransform toDevice_;
};

int RoundHalfUp(double value) {
  return static_cast<int>(std::floor(value + 0.5));
}

}  // namespace

TCHButton::TCHButton(QWidget* parent) : QWidget(parent) {
  // A tab stop; mouse presses set the focus themselves because the middle button must not.
  setFocusPolicy(Qt::TabFocus);
}

void TCHButton::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

QString TCHButton::Caption() const {
  return caption_;
}

bool TCHButton::IsPressed() const {
  return pressed_;
}

bool TCHButton::ShowsFocusMark() const {
  // The window's focused control, also while another window (a dialog) is in front.
  return Focus.Active && Focus.Mode == cmAuto && window()->focusWidget() == this;
}

void TCHButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect bounds = rect();
  const int bevel = Border.Style == bsNormal ? std::max(0, Border.Width) : 0;
  const QRect face = bounds.adjusted(bevel, bevel, -bevel, -bevel);

  {
    DevicePixelFiller pixels(painter);
    // Pressed, highlight and shadow change places for a sunken look.
    const QRgb topLeft = pressed_ ? Border.ShadowColor : Border.HighlightColor;
    const QRgb bottomRight = pressed_ ? Border.HighlightColor : Border.ShadowColor;
    for (int i = 0; i < bevel; ++i) {
      const QRect frame = bounds.adjusted(i, i, -i, -i);
      const int l = frame.left(), t = frame.top(), r = frame.right(), b = frame.bottom();
      // The top-right and bottom-left corner pixels belong to the right and bottom edges.
      pixels.Fill(QRect(QPoint(l, t), QPoint(r - 1, t)), topLeft);
      pixels.Fill(QRect(QPoint(l, t + 1), QPoint(l, b - 1)), topLeft);
      pixels.Fill(QRect(QPoint(r, t), QPoint(r, b)), bottomRight);
      pixels.Fill(QRect(QPoint(l, b), QPoint(r - 1, b)), bottomRight);
    }
    if (!Fill.Transparent) {
      pixels.Fill(face, Color);
    }
  }

  if (!caption_.isEmpty()) {
    QFont font = this->font();
    font.setStyleStrategy(CaptionLayout.Antialiasing ? QFont::PreferAntialias : QFont::NoAntialias);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing, CaptionLayout.Antialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font);
    const int shift = pressed_ ? 1 : 0;
    const int x =
        face.left() + RoundHalfUp((face.width() - metrics.horizontalAdvance(caption_)) / 2.0);
    const int y = face.top() + RoundHalfUp((face.height() - metrics.height()) / 2.0);
    // drawText at a point takes the caption literally: an "&" is shown, never an accelerator.
    painter.drawText(QPoint(x + shift, y + shift + metrics.ascent()), caption_);
  }

  if (ShowsFocusMark()) {
    DevicePixelFiller pixels(painter);
    const int step = std::max(1, Focus.Step);
    const int dot = std::max(1, Focus.Width);
    const int left = bevel + 4, top = bevel + 4;
    const int right = bounds.width() - bevel - 4, bottom = bounds.height() - bevel - 4;
    // Dots sit on the outline and grow inwards when wider than one pixel.
    for (int x = left; x <= right; x += step) {
      pixels.Fill(QRect(x, top, dot, dot), Focus.Color);
      pixels.Fill(QRect(x, bottom - dot + 1, dot, dot), Focus.Color);
    }
    for (int y = top; y <= bottom; y += step) {
      pixels.Fill(QRect(left, y, dot, dot), Focus.Color);
      pixels.Fill(QRect(right - dot + 1, y, dot, dot), Focus.Color);
    }
  }
}

void TCHButton::Press(QMouseEvent* event, bool clickOnRelease) {
  event->accept();
  const Qt::MouseButton button = event->button();
  if (button != Qt::LeftButton && button != Qt::RightButton) {
    return;
  }
  setFocus(Qt::MouseFocusReason);
  if (button == Qt::LeftButton) {
    clickOnRelease_ = clickOnRelease;
    SetPressed(true);
  }
}

void TCHButton::mousePressEvent(QMouseEvent* event) {
  Press(event, /*clickOnRelease=*/true);
}

void TCHButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double-click: pressed look, but the first press already clicked.
  Press(event, /*clickOnRelease=*/false);
}

void TCHButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !pressed_) {
    return;
  }
  const bool click = clickOnRelease_ && rect().contains(event->position().toPoint());
  clickOnRelease_ = false;
  // The handler runs while the button still looks pressed (a dialog it opens shows the pressed
  // button behind it); the released look returns once it is done, however it ends. The handler
  // may delete the button, hence the guarded pointer.
  const auto release = qScopeGuard([self = QPointer<TCHButton>(this)] {
    if (self) {
      self->SetPressed(false);
    }
  });
  if (click) {
    emit OnClick();
  }
}

void TCHButton::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TCHButton::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TCHButton::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The focus can move between the controls of a window that is not active without any focus event
  // reaching them; the window's native counterpart still tells of every such move.
  QWindow* const handle = window()->windowHandle();
  if (handle != watchedWindow_) {
    disconnect(focusMoves_);
    watchedWindow_ = handle;
    if (handle != nullptr) {
      focusMoves_ = connect(handle, &QWindow::focusObjectChanged, this, [this] { update(); });
    }
  }
}

void TCHButton::hideEvent(QHideEvent* event) {
  // A hidden button gets no release, so it must not come back stuck pressed.
  QWidget::hideEvent(event);
  clickOnRelease_ = false;
  SetPressed(false);
}

void TCHButton::SetPressed(bool pressed) {
  if (pressed_ != pressed) {
    pressed_ = pressed;
    update();
  }
}
