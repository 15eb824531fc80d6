/*
 * Makes labels, check boxes and buttons at fixed places: Place creates, names and positions the
 * child widget, and the function then adds the caption and what is particular to its kind. Labels
 * and check boxes are widened to their caption, while the buttons keep the width given.
 */
#include "ui/controls/Placing.h"

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include "ui/controls/CHButton.h"

namespace bidquill {

// The size hint follows from the caption, so the caption must be set before this call. A width of
// 80 with a hint of 95 becomes 95; with a hint of 60 it stays 80.
void FitCaption(QWidget* control) {
  control->resize(std::max(control->width(), control->sizeHint().width()), control->height());
}

QLabel* PlaceLabel(QWidget* parent, const char* name, int left, int top, int width, int height,
                   const char* caption, QWidget* labelled) {
  auto* label = Place<QLabel>(parent, name, left, top, width, height);
  label->setText(QString::fromLatin1(caption));
  FitCaption(label);
  label->setBuddy(labelled);
  // Stacking order exists among siblings, so both widgets need the same parent.
  label->stackUnder(labelled);
  return label;
}

void WidenWrappedCaption(QLabel* label) {
  int longestWord = 0;
  for (const QString& word : label->text().split(u' ')) {
    longestWord = std::max(longestWord, label->fontMetrics().horizontalAdvance(word));
  }
  if (longestWord > label->width()) {
    // A width of 50 and a longest word of 61 grow by 11: the left edge moves 5 to the left, the
    // right edge 6 to the right.
    const int grow = longestWord - label->width();
    label->setGeometry(label->x() - grow / 2, label->y(), longestWord, label->height());
  }
}

QCheckBox* PlaceCheckBox(QWidget* parent, const char* name, int left, int top, int width,
                         int height, const char* caption) {
  auto* box = Place<QCheckBox>(parent, name, left, top, width, height);
  box->setText(QString::fromLatin1(caption));
  FitCaption(box);
  return box;
}

QToolButton* PlaceSpeedButton(QWidget* parent, const char* name, int left, int top, int width,
                              int height, const char* caption) {
  auto* button = Place<QToolButton>(parent, name, left, top, width, height);
  button->setText(QString::fromLatin1(caption));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

TCHButton* PlaceCommandButton(QWidget* parent, const char* name, int left, int top, int width,
                              int height, const char* caption) {
  auto* button = Place<TCHButton>(parent, name, left, top, width, height);
  button->SetCaption(QString::fromLatin1(caption));
  return button;
}

}  // namespace bidquill
