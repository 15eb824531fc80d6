#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QWidget>

#include "check/page_check.h"
#include "ui/windows/PagePreview.h"

class QFrame;
class QPlainTextEdit;
class QShortcut;
class TCHButton;
class TPageCheckWindow;

// The "Source Code" window: shows the page just built so the seller can select and copy it. It is
// created hidden, and closing it only hides it.
class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Replaces the whole text with the page as a browser shows it (the page is bytes), shows the
  // window if hidden and brings it to the front.
  void ShowSource(const std::string& page);

  // ShowSource for a page just built, with the page check's findings on it, to be saved in
  // `outputFolder` (empty: beside the program): the findings appear in the "Page Check" window
  // beside this one (which a page without findings hides), and the page is the one "Open in
  // Browser" opens once it is saved.
  void ShowChecked(const std::string& page, std::vector<bidquill::Finding> findings,
                   const std::filesystem::path& outputFolder);

  // Selects the text from `begin` to `end` and brings the window to the front to show it.
  void SelectSpot(bidquill::TextPosition begin, bidquill::TextPosition end);

  QFrame* Bevel1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  TCHButton* CHButton2 = nullptr;         // "Copy"
  TCHButton* CHButton1 = nullptr;         // "Select All"
  QShortcut* OpenInBrowserKey = nullptr;  // F12
  TPageCheckWindow* PageCheck = nullptr;

 public slots:
  // "Select All": focuses Memo1 and selects its whole text.
  void CHButton1Click();
  // "Copy": puts Memo1's selection on the clipboard as plain text; without a selection the
  // clipboard keeps what it had.
  void CHButton2Click();
  // F12 and "Open in Browser" in Memo1's context menu: opens the saved page in the default
  // browser, or says in the general error display why it cannot.
  void OpenInBrowser();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void Memo1ContextPopup(const QPoint& at);

  bidquill::PagePreview preview_;
};
