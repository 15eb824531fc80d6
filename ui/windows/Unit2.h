#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "check/page_check.h"
#include "ui/windows/PagePreview.h"

class QFrame;
class QShortcut;
class TCHButton;
class TPageCheckWindow;
class TSourceView;

// The "Source Code" window: shows the page just built so the seller can select and copy it. It is
// created hidden, and closing it, or Escape, only hides it.
class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Replaces the whole text with the page as a browser shows it (the page is bytes), shows the
  // window if hidden and brings it to the front. The page is read off the GUI thread: a page of
  // any size shows at once, its start first and the rest as it is read.
  void ShowSource(std::shared_ptr<const std::string> page);
  void ShowSource(const std::string& page);

  // ShowSource for a page just built, with the page check's findings on it, to be saved in
  // `outputFolder` (empty: beside the program): the findings appear in the "Page Check" window
  // beside this one (which a page without findings hides), and the page is the one "Open in
  // Browser" opens once it is saved. What was shown before stays at hand for TakeBackPage until
  // KeepPage or the next ShowChecked.
  void ShowChecked(std::shared_ptr<const std::string> page, std::vector<bidquill::Finding> findings,
                   const std::filesystem::path& outputFolder);
  // For a build cancelled after its page began to show: stops reading that page and shows again
  // what was shown before the last ShowChecked, the text as the seller left it, the findings
  // and the page "Open in Browser" opens; a window that was hidden then is hidden again.
  void TakeBackPage();
  // The page last shown stays: what was shown before it is let go.
  void KeepPage();

  // Selects the text from `begin` to `end` and brings the window to the front to show it; a spot
  // in a part of the page still being read is selected once that part is read.
  void SelectSpot(bidquill::TextPosition begin, bidquill::TextPosition end);

  // The main window. The first time this window shows, it is placed where it leaves the main
  // window in view (see PlaceClearOfMainWindow); so is the "Page Check" window.
  const QWidget* MainWindow = nullptr;

  QFrame* Bevel1 = nullptr;
  TSourceView* Memo1 = nullptr;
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
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Memo1ContextPopup(const QPoint& at);
  void PlaceClearOfMainWindow();

  bidquill::PagePreview preview_;
  bool placed_ = false;  // placed clear of the main window
  // What was shown before the last ShowChecked, for TakeBackPage.
  struct Before {
    std::vector<bidquill::Finding> findings;
    bidquill::PagePreview preview;
    bool visible = false;
  };
  std::optional<Before> before_;
};
