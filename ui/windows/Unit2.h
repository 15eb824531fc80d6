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

  // ShowSource for a page just built, with the page check's findings on it: the findings appear
  // in the "Page Check" window beside this one (which a page without findings hides). What was
  // shown before is kept until PageSaved, so that TakeBackPage can show it again.
  void ShowChecked(std::shared_ptr<const std::string> page,
                   std::vector<bidquill::Finding> findings);
  // The build of the page shown last was cancelled: both windows show again what they showed
  // before it, or go as they were.
  void TakeBackPage();
  // The build of the page shown last has ended: it was to be saved as `file`, and `saved` tells
  // whether it was. "Open in Browser" opens that file only when it was saved.
  void PageSaved(const std::filesystem::path& file, bool saved);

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

  // What the windows showed before the page of the build under way.
  struct Shown {
    std::shared_ptr<const std::string> page;  // none before the first page
    std::vector<bidquill::Finding> findings;
    bool visible = false;
  };

  bidquill::PagePreview preview_;
  Shown current_;
  std::optional<Shown> beforeBuild_;
};
