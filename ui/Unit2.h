#pragma once

#include <string>

#include <QWidget>

class QFrame;
class QPlainTextEdit;
class TCHButton;

// The "Source Code" window: shows the page just built so the seller can select and copy it. It is
// created hidden, and closing it only hides it.
class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Replaces the whole text with the page as a browser shows it (the page is bytes), shows the
  // window if hidden and brings it to the front.
  void ShowSource(const std::string& page);

  QFrame* Bevel1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  TCHButton* CHButton2 = nullptr;  // "Copy"
  TCHButton* CHButton1 = nullptr;  // "Select All"

 public slots:
  // "Select All": focuses Memo1 and selects its whole text.
  void CHButton1Click();
  // "Copy": puts Memo1's selection on the clipboard as plain text; without a selection the
  // clipboard keeps what it had.
  void CHButton2Click();
};
