/*
 * Paints a dark line and a light line side by side, along the left edge or across the top. The
 * shape set last decides which, and setting it asks for a repaint.
 */
#include "ui/controls/Bevel.h"

#include <QPainter>

TBevel::TBevel(QWidget* parent) : QWidget(parent) {}

void TBevel::SetShape(TBevelShape shape) {
  shape_ = shape;
  update();
}

void TBevel::paintEvent(QPaintEvent*) {
  // Lowered: a shadow line with a highlight line beside it.
  QPainter painter(this);
  // Looked up at each paint, so a changed palette shows at the next one.
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor highlight = palette().color(QPalette::Light);
  if (shape_ == bsLeftLine) {
    painter.fillRect(0, 0, 1, height(), shadow);
    painter.fillRect(1, 0, 1, height(), highlight);
  } else {
    painter.fillRect(0, 0, width(), 1, shadow);
    painter.fillRect(0, 1, width(), 1, highlight);
  }
}
