#pragma once

#include <QWidget>

// A divider line drawn in the lowered style along one edge of the control.
class TBevel : public QWidget {
  Q_OBJECT

 public:
  enum TBevelShape { bsTopLine, bsLeftLine };

  explicit TBevel(QWidget* parent = nullptr);

  void SetShape(TBevelShape shape);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TBevelShape shape_ = bsTopLine;
};
