#pragma once

#include <vector>

#include <QWidget>

#include "check/page_check.h"

class QPlainTextEdit;

// The "Page Check" window: the findings of the page check on the page just built, one line each,
// `line:column  severity  message  (origin)`. It is a window of its own beside the source window,
// shown without taking the focus from it, and not modal. The list is read-only text that can be
// selected and copied; a double-click or Enter on a line asks to see that finding in the page.
class TPageCheckWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TPageCheckWindow(QWidget* parent = nullptr);

  // Lists the findings and shows the window beside `beside`, where it stays while `beside` moves,
  // without activating it; with no findings, hides it. Where the screen has room it covers
  // neither `beside` nor the main window (see PlaceBeside).
  void ShowFindings(std::vector<bidquill::Finding> findings, QWidget& beside,
                    const QWidget* mainWindow = nullptr);

  QPlainTextEdit* FindingsText = nullptr;  // the list, a line for each finding

 signals:
  // The seller asked to see this finding in the page.
  void FindingChosen(const bidquill::Finding& finding);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ChooseLine(int line);
  void PlaceBeside(const QWidget& window);

  std::vector<bidquill::Finding> findings_;
  const QWidget* beside_ = nullptr;      // the window it stays beside
  const QWidget* mainWindow_ = nullptr;  // the window it leaves in view
};

namespace bidquill {

// A finding's line in the window: "12:5  error  <script> runs a script: ...  (template)".
QString FindingLine(const Finding& finding);

// What brought a finding in, named by the label of its field: "template", "Name of Item",
// "Links of other images, 2nd", "Background Color".
QString OriginName(const Finding& finding);

}  // namespace bidquill
