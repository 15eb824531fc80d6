// The "Source Code" window, driven through its real controls.
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFrame>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "support/control.h"
#include "ui/controls/CHButton.h"
#include "ui/windows/Unit2.h"

namespace {

using bidquill::testing::Control;

class Form2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm2>();
    memo_ = Control<QPlainTextEdit>(*form_, "Memo1");
    selectAll_ = Control<TCHButton>(*form_, "CHButton1");
    copy_ = Control<TCHButton>(*form_, "CHButton2");
  }

  void TearDown() override {
    form_.reset();
    other_.reset();
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::topLevelWidgets().isEmpty(); }));
  }

  // Another window of the program, shown and active, that the source window must come in front
  // of.
  void ActivateOtherWindow() {
    if (!other_) {
      other_ = std::make_unique<QWidget>();
      other_->resize(200, 100);
    }
    other_->show();
    other_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other_.get()));
  }

  static QString Clipboard() { return QGuiApplication::clipboard()->text(); }

  // The text as held, line breaks as "\n" (toPlainText would also turn no-break spaces into
  // spaces).
  QString Shown() const {
    return memo_->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  }

  std::unique_ptr<TForm2> form_;
  std::unique_ptr<QWidget> other_;
  QPlainTextEdit* memo_ = nullptr;
  TCHButton* selectAll_ = nullptr;
  TCHButton* copy_ = nullptr;
};

TEST_F(Form2Test, WindowAndControlsAsDesignedAndFixedOnResize) {
  EXPECT_TRUE(form_->isHidden());
  EXPECT_TRUE(form_->isWindow());
  EXPECT_EQ(form_->objectName(), "Form2");
  EXPECT_EQ(form_->windowTitle(), "Source Code");
  EXPECT_EQ(form_->font().family(), "MS Sans Serif");
  EXPECT_EQ(form_->font().pixelSize(), 11);
  EXPECT_EQ(form_->windowModality(), Qt::NonModal);
  // The client area an outer 707 x 400 leaves; every control must fit in it.
  EXPECT_EQ(form_->size(), QSize(699, 373));

  struct Placement {
    const char* name;
    QRect geometry;
    const char* caption;
  };
  const Placement controls[] = {
      {"Bevel1", {0, 0, 697, 337}, nullptr},
      {"Memo1", {8, 8, 681, 321}, nullptr},
      {"CHButton2", {368, 344, 97, 25}, "Copy"},
      {"CHButton1", {232, 344, 99, 25}, "Select All"},
  };
  auto expectControlsInPlace = [&](const char* when) {
    for (const Placement& c : controls) {
      SCOPED_TRACE(testing::Message() << c.name << " " << when);
      EXPECT_EQ(Control<QWidget>(*form_, c.name)->geometry(), c.geometry);
      if (c.caption) {
        EXPECT_EQ(Control<TCHButton>(*form_, c.name)->Caption(), c.caption);
      }
    }
  };
  expectControlsInPlace("at start");
  EXPECT_EQ(Control<QFrame>(*form_, "Bevel1")->frameShadow(), QFrame::Sunken);

  EXPECT_EQ(memo_->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(memo_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_FALSE(memo_->isReadOnly());
  EXPECT_TRUE(memo_->toPlainText().isEmpty());

  // Opens at 219, 170 with the button-face colour as background.
  QPalette palette = form_->palette();
  palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
  palette.setColor(QPalette::Window, Qt::white);
  form_->setPalette(palette);
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  EXPECT_EQ(form_->pos(), QPoint(219, 170));
  EXPECT_EQ(form_->grab().toImage().pixelColor(600, 355), QColor(0x12, 0x34, 0x56));

  for (QSize size : {QSize(1000, 700), QSize(300, 200)}) {
    form_->resize(size);
    expectControlsInPlace("after resize");
  }
}

TEST_F(Form2Test, TabOrderIsMemoCopySelectAll) {
  form_->ShowSource("text");
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  EXPECT_TRUE(memo_->hasFocus());
  for (QWidget* next : {static_cast<QWidget*>(copy_), static_cast<QWidget*>(selectAll_),
                        static_cast<QWidget*>(memo_)}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
  EXPECT_EQ(memo_->toPlainText(), "text");  // Tab typed nothing into the text
}

TEST_F(Form2Test, ShowSourceReplacesTextAndBringsWindowToFront) {
  ActivateOtherWindow();
  form_->ShowSource("<html>\r\n<body>first page</body>\r\n</html>\r\n");
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  EXPECT_EQ(memo_->toPlainText(), "<html>\n<body>first page</body>\n</html>\n");

  // A second build while the window is open, behind another one and minimized.
  ActivateOtherWindow();
  form_->showMinimized();
  form_->ShowSource("second");
  EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  EXPECT_FALSE(form_->isMinimized());
  EXPECT_EQ(memo_->toPlainText(), "second");
}

TEST_F(Form2Test, WaitCursorShowsWhileThePageLoads) {
  std::optional<Qt::CursorShape> cursorWhileLoading;
  QObject::connect(memo_, &QPlainTextEdit::textChanged, form_.get(), [&] {
    if (const QCursor* cursor = QApplication::overrideCursor()) {
      cursorWhileLoading = cursor->shape();
    }
  });
  form_->ShowSource("<p>page</p>");
  EXPECT_EQ(cursorWhileLoading, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Form2Test, ClosingHidesTheWindowAndKeepsTheProgramRunning) {
  form_->ShowSource("page");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  QPointer<TForm2> form = form_.get();
  // The program ends when its last window closes, which is only noticed inside the running
  // application event loop; closing this window alone must not count.
  QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
  bool closed = false;
  QTimer::singleShot(0, form_.get(), [&] { closed = form_->close(); });
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QApplication::exec();
  EXPECT_TRUE(closed);
  ASSERT_FALSE(form.isNull());
  EXPECT_TRUE(form_->isHidden());
  EXPECT_EQ(lastWindowClosed.count(), 0);
  EXPECT_EQ(memo_->toPlainText(), "page");
  form_->ShowSource("next page");
  EXPECT_TRUE(form_->isVisible());
}

// Each page as a browser shows it, and what Select All then Copy puts on the clipboard.
TEST_F(Form2Test, PagesShowAsABrowserReadsThemAndCopyWhole) {
  struct Case {
    const char* name;
    std::string page;
    QString shown;
  };
  const Case cases[] = {
      {"html lines", "<p>a</p>\r\n<p>b</p>", "<p>a</p>\n<p>b</p>"},
      {"UTF-8", "caf\xC3\xA9 12\xC2\xA0\xE2\x82\xAC \xE2\x80\x94 \xE6\x97\xA5",
       QString::fromUtf8("café 12\u00a0€ — 日")},
      // Not valid UTF-8 and declaring nothing: windows-1252, whose 0x80 is the euro sign.
      {"legacy 8-bit page", "caf\xE9 \x80 %name%", QString::fromUtf8("café € %name%")},
      {"declared encoding", "<meta charset=\"koi8-r\">\xD0\xD2\xC9\xD7\xC5\xD4",
       QString::fromUtf8("<meta charset=\"koi8-r\">привет")},
      {"declared through http-equiv",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-15\">\xA4",
       QString::fromUtf8("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                         "charset=iso-8859-15\">€")},
      {"trailing blank lines", "x\r\n\r\n", "x\n\n"},
      {"empty page after a full one", "", ""},
  };
  form_->ShowSource("a previous page that must vanish");
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form_->ShowSource(c.page);
    EXPECT_EQ(Shown(), c.shown);
    QGuiApplication::clipboard()->setText("before");
    QTest::mouseClick(selectAll_, Qt::LeftButton);
    EXPECT_TRUE(memo_->hasFocus());
    EXPECT_EQ(memo_->textCursor().selectionStart(), 0);
    EXPECT_EQ(memo_->textCursor().selectionEnd(), c.shown.size());
    QTest::mouseClick(copy_, Qt::LeftButton);
    // An empty page has nothing to select, so the clipboard keeps its text.
    EXPECT_EQ(Clipboard(), c.shown.isEmpty() ? QString("before") : c.shown);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
  }
}

TEST_F(Form2Test, CopyTakesExactlyTheSelectionIncludingEdits) {
  form_->ShowSource("first line\r\nsecond line");
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  QGuiApplication::clipboard()->setText("before");

  // Nothing selected: the clipboard is left as it was.
  QTextCursor cursor = memo_->textCursor();
  cursor.setPosition(3);
  memo_->setTextCursor(cursor);
  QTest::mouseClick(copy_, Qt::LeftButton);
  EXPECT_EQ(Clipboard(), "before");

  // A selection across the line break.
  cursor.setPosition(6);
  cursor.setPosition(17, QTextCursor::KeepAnchor);
  memo_->setTextCursor(cursor);
  QTest::mouseClick(copy_, Qt::LeftButton);
  EXPECT_EQ(Clipboard(), "line\nsecond");

  // The seller's own edits are part of what is copied.
  memo_->setFocus();
  memo_->moveCursor(QTextCursor::Start);
  QTest::keyClicks(memo_, "<!-- edited -->");
  QTest::mouseClick(selectAll_, Qt::LeftButton);
  QTest::mouseClick(copy_, Qt::LeftButton);
  EXPECT_EQ(Clipboard(), "<!-- edited -->first line\nsecond line");
}

}  // namespace
