#pragma once

#include <QTabWidget>

// A page control with its tabs drawn as flat buttons of one width (the chosen page's button looks
// pushed in). Each page sits 4 pixels in from the control's left, right and bottom edges, below
// the row of buttons: at 4, 28 in the control.
class TPageControl : public QTabWidget {
  Q_OBJECT

 public:
  static constexpr int kPageLeft = 4;
  static constexpr int kPageTop = 28;
  static constexpr int kPageMargin = 4;  // to the right and bottom edges

  explicit TPageControl(QWidget* parent = nullptr);

  void SetTabWidth(int width);
};
