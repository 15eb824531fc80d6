#include "ui/controls/ColorSwatch.h"

#include <QMouseEvent>
#include <QPainter>

TColorSwatch::TColorSwatch(QWidget* parent) : QWidget(parent) {
  // Everything is painted here, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColorSwatch::SetColor(const QColor& color) {
  color_ = color.toRgb();
  color_.setAlpha(255);
  update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.fillRect(rect().adjusted(1, 1, -1, -1), color_);
}

void TColorSwatch::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit MouseDown(event->button());
}
