#pragma once

#include <string>

#include <QWidget>

class QFrame;
class QPlainTextEdit;
class TCHButton;

// The "Source Code" window: shows the page just built so the seller can select and copy it.
class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Replaces the whole text with the page (8-bit bytes in the system code page), shows the
  // window if hidden and brings it to the front.
  void ShowSource(const std::string& page);

  QFrame* Bevel1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  TCHButton* CHButton2 = nullptr;  // "Copy"
  TCHButton* CHButton1 = nullptr;  // "Select All"

 public slots:
  void CHButton1Click();
  void CHButton2Click();
};
