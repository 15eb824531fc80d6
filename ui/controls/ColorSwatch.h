#pragma once

#include <QColor>
#include <QWidget>

// A colour swatch: a rectangle filled with one colour inside a one-pixel black outline. Any mouse
// button pressed over it emits MouseDown, which the window uses to open its colour dialog.
class TColorSwatch : public QWidget {
  Q_OBJECT

 public:
  explicit TColorSwatch(QWidget* parent = nullptr);

  QColor Color() const { return color_; }
  void SetColor(const QColor& color);

 signals:
  void MouseDown(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor color_ = Qt::white;
};
