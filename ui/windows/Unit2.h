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

  // ShowSource for a page just built, with the page check's findings on it: the findings appear
  // in the "Page Check" window beside this one (which a page without findings hides). What was
  // shown before, the text as the seller left it, is kept until PageSaved, so that TakeBackPage
  // can show it again.
  void ShowChecked(std::shared_ptr<const std::string> page,
                   std::vector<bidquill::Finding> findings);
  // The build of the page shown last was cancelled: its page stops being read, and both windows
  // show again what they showed before it, or go as they were.
  void TakeBackPage();
  // The build of the page shown last has ended: it was to be saved as `file`, and `saved` tells
  // whether it was. "Open in Browser" opens that file only when it was saved.
  void PageSaved(const std::filesystem::path& file, bool saved);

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

  // What the windows show, beside the text that the source view keeps itself.
  struct Shown {
    std::vector<bidquill::Finding> findings;
    bool visible = false;
  };

  bidquill::PagePreview preview_;
  bool placed_ = false;  // placed clear of the main window
  Shown current_;
  // What the windows showed before the page of the build under way.
  std::optional<Shown> beforeBuild_;
};
