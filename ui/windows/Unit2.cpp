#include "ui/windows/Unit2.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>

#include "app/ErrorDisplay.h"
#include "app/TextConversion.h"
#include "ui/controls/CHButton.h"
#include "ui/controls/Placing.h"
#include "ui/controls/WindowFont.h"
#include "ui/windows/PageCheckWindow.h"

namespace {

// The place in the document of a line and column as the page check counts them: a column is a
// character, and one outside the Basic Multilingual Plane takes two places in the text.
int DocumentPosition(const QTextDocument& document, bidquill::TextPosition position) {
  QTextBlock block = document.findBlockByNumber(static_cast<int>(position.line) - 1);
  if (!block.isValid()) {
    block = document.lastBlock();
  }
  const QString text = block.text();
  qsizetype index = 0;
  for (std::size_t column = 1; column < position.column && index < text.size(); ++column) {
    index += text[index].isHighSurrogate() && index + 1 < text.size() ? 2 : 1;
  }
  return block.position() + static_cast<int>(index);
}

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

  OpenInBrowserKey = new QShortcut(QKeySequence(Qt::Key_F12), this);
  OpenInBrowserKey->setObjectName(QStringLiteral("OpenInBrowserKey"));
  bidquill::ConnectHandler(OpenInBrowserKey, &QShortcut::activated, this, &TForm2::OpenInBrowser);
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo1, &QPlainTextEdit::customContextMenuRequested, this, &TForm2::Memo1ContextPopup);

  PageCheck = new TPageCheckWindow(this);
  connect(PageCheck, &TPageCheckWindow::FindingChosen, this,
          [this](const bidquill::Finding& finding) { SelectSpot(finding.begin, finding.end); });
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

void TForm2::ShowChecked(const std::string& page, std::vector<bidquill::Finding> findings,
                         const std::filesystem::path& outputFolder) {
  ShowSource(page);
  preview_.Remember(page, outputFolder);
  PageCheck->ShowFindings(std::move(findings), *this);
}

void TForm2::SelectSpot(bidquill::TextPosition begin, bidquill::TextPosition end) {
  QTextCursor cursor(Memo1->document());
  cursor.setPosition(DocumentPosition(*Memo1->document(), begin));
  cursor.setPosition(DocumentPosition(*Memo1->document(), end), QTextCursor::KeepAnchor);
  Memo1->setTextCursor(cursor);
  Memo1->ensureCursorVisible();
  show();
  raise();
  activateWindow();
  Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm2::OpenInBrowser() {
  preview_.Open();
}

void TForm2::Memo1ContextPopup(const QPoint& at) {
  QMenu* menu = Memo1->createStandardContextMenu(at);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addSeparator();
  QAction* open = menu->addAction(QStringLiteral("Open in Browser"));
  open->setObjectName(QStringLiteral("OpenInBrowser"));
  open->setShortcut(OpenInBrowserKey->key());
  bidquill::ConnectHandler(open, &QAction::triggered, this, &TForm2::OpenInBrowser);
  menu->popup(Memo1->viewport()->mapToGlobal(at));
}

void TForm2::hideEvent(QHideEvent* event) {
  // The findings belong with the page: closing the source window closes their window too.
  if (!event->spontaneous()) {
    PageCheck->hide();
  }
  QWidget::hideEvent(event);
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
