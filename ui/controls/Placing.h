#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;
class TCHButton;

namespace bidquill {

// The windows have no layouts: every control sits at a fixed place and size in its parent and keeps
// them whatever the window's size. Each control is named as in the window's definition, so that
// tests and accessibility tools can find it.
template <typename Control>
Control* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* control = new Control(parent);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  return control;
}

// Captions keep their place and grow to the right when the window's font is wider than the one the
// layout was made for, so that no caption is cut off.
void FitCaption(QWidget* control);

// A label that names the control beside it (for accessibility tools too), with a caption that
// grows; a grown caption goes under that control, not over it.
QLabel* PlaceLabel(QWidget* parent, const char* name, int left, int top, int width, int height,
                   const char* caption, QWidget* labelled);

// A caption wrapped onto lines keeps its centre and widens only as far as its longest word.
void WidenWrappedCaption(QLabel* label);

QCheckBox* PlaceCheckBox(QWidget* parent, const char* name, int left, int top, int width,
                         int height, const char* caption);

// A flat button that takes no focus.
QToolButton* PlaceSpeedButton(QWidget* parent, const char* name, int left, int top, int width,
                              int height, const char* caption);

TCHButton* PlaceCommandButton(QWidget* parent, const char* name, int left, int top, int width,
                              int height, const char* caption);

}  // namespace bidquill
