#pragma once

#include <QWidget>

// Contract only; the full control is built in CHButton.cpp.
class TCHButton : public QWidget {
  Q_OBJECT

 public:
  explicit TCHButton(QWidget* parent = nullptr);

  void SetCaption(const QString& caption);
  QString Caption() const;
  bool IsPressed() const;

 signals:
  void OnClick();
};
