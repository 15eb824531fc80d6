#include "ui/Unit2.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "ui/CHButton.h"
#include "ui/ErrorDisplay.h"
#include "ui/Placing.h"
#include "ui/TextConversion.h"
#include "ui/WindowFont.h"

namespace {

// The wait cursor over all the program's windows for as long as it lives.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Source Code"));
  setFont(bidquill::WindowFont());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  // Closing only hides the window; it lives as long as the program and never ends it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_QuitOnClose, false);
  // The client area an outer size of 707 x 400 leaves inside a standard frame. The controls have
  // fixed places and sizes, with no layout, so they stay where they are when the window is resized.
  resize(699, 373);
  move(219, 170);

  using bidquill::Place;
  Bevel1 = Place<QFrame>(this, "Bevel1", 0, 0, 697, 337);
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

  Memo1 = Place<QPlainTextEdit>(this, "Memo1", 8, 8, 681, 321);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setTabChangesFocus(true);  // Tab moves on to the buttons instead of typing a tab

  CHButton2 = bidquill::PlaceCommandButton(this, "CHButton2", 368, 344, 97, 25, "Copy");
  bidquill::ConnectHandler(CHButton2, &TCHButton::OnClick, this, &TForm2::CHButton2Click);
  CHButton1 = bidquill::PlaceCommandButton(this, "CHButton1", 232, 344, 99, 25, "Select All");
  bidquill::ConnectHandler(CHButton1, &TCHButton::OnClick, this, &TForm2::CHButton1Click);

  setTabOrder(Memo1, CHButton2);
  setTabOrder(CHButton2, CHButton1);
  Memo1->setFocus();
}

void TForm2::ShowSource(const std::string& page) {
  {
    // One call that replaces the whole document: fast even for pages of several megabytes, yet
    // a page of hundreds takes a while, with the window busy.
    const WaitCursor busy;
    Memo1->setPlainText(bidquill::PageText(page));
  }
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TForm2::CHButton1Click() {
  Memo1->setFocus(Qt::OtherFocusReason);
  Memo1->selectAll();
}

void TForm2::CHButton2Click() {
  const QTextCursor cursor = Memo1->textCursor();
  if (!cursor.hasSelection()) {
    return;  // the clipboard keeps what it had
  }
  QGuiApplication::clipboard()->setText(bidquill::ClipboardText(cursor));
}
