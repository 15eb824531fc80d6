#include "ui/Unit2.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "ui/CHButton.h"
#include "ui/WindowFont.h"

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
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

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Bevel1->setGeometry(0, 0, 697, 337);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 8, 681, 321);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setTabChangesFocus(true);  // Tab moves on to the buttons instead of typing a tab

  CHButton2 = new TCHButton(this);
  CHButton2->setObjectName(QStringLiteral("CHButton2"));
  CHButton2->setGeometry(368, 344, 97, 25);
  CHButton2->SetCaption(QStringLiteral("Copy"));
  connect(CHButton2, &TCHButton::OnClick, this, &TForm2::CHButton2Click);

  CHButton1 = new TCHButton(this);
  CHButton1->setObjectName(QStringLiteral("CHButton1"));
  CHButton1->setGeometry(232, 344, 99, 25);
  CHButton1->SetCaption(QStringLiteral("Select All"));
  connect(CHButton1, &TCHButton::OnClick, this, &TForm2::CHButton1Click);

  setTabOrder(Memo1, CHButton2);
  setTabOrder(CHButton2, CHButton1);
  Memo1->setFocus();
}

void TForm2::ShowSource(const std::string& page) {
  // One call that replaces the whole document: fast even for pages of several megabytes.
  Memo1->setPlainText(QString::fromLocal8Bit(page.data(), static_cast<qsizetype>(page.size())));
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
  // Plain text only, exactly as selected: line breaks become the platform's, nothing else is
  // altered (a no-break space stays one).
  QString text = cursor.selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  QGuiApplication::clipboard()->setText(text);
}
