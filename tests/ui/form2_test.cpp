// The "Source Code" window, driven through its real controls.
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFrame>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "app/TextConversion.h"
#include "support/control.h"
#include "ui/controls/CHButton.h"
#include "ui/controls/SourceView.h"
#include "ui/windows/PageCheckWindow.h"
#include "ui/windows/Unit2.h"

namespace {

using bidquill::testing::Control;

class Form2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm2>();
    memo_ = Control<TSourceView>(*form_, "Memo1");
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

  // The text as held, line breaks as "\n", once the whole page has been read.
  QString Shown() const {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !memo_->IsLoading(); }));
    return memo_->toPlainText();
  }

  std::unique_ptr<TForm2> form_;
  std::unique_ptr<QWidget> other_;
  TSourceView* memo_ = nullptr;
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

  EXPECT_EQ(memo_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_FALSE(memo_->isReadOnly());
  EXPECT_TRUE(memo_->toPlainText().isEmpty());
  EXPECT_EQ(memo_->font(), form_->font());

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

  // A line longer than the box does not wrap: it scrolls sideways.
  form_->ShowSource(std::string(2000, 'x') + "\r\nend");
  EXPECT_EQ(Shown(), QString(2000, u'x') + "\nend");
  EXPECT_EQ(memo_->LineCount(), 2);
  EXPECT_GT(memo_->horizontalScrollBar()->maximum(), 0);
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

// A large page shows at once: ShowSource returns while the page is still being read, the window
// goes on working meanwhile (no wait cursor over the program's windows, only a busy cursor over
// the text), and the whole page is there once it is read.
TEST_F(Form2Test, LargePageShowsAtOnceAndIsReadWhole) {
  std::string page;
  for (int line = 0; page.size() < (std::size_t{16} << 20); ++line) {
    page += "<tr><td>" + std::to_string(line) + " Gr\xC3\xB6\xC3\x9F" + "e</td></tr>";
    page += line % 3 == 0 ? "\r\n" : line % 3 == 1 ? "\n" : "\r";
  }
  QSignalSpy loaded(memo_, &TSourceView::Loaded);
  form_->ShowSource(page);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(memo_->IsLoading());
  EXPECT_EQ(memo_->viewport()->cursor().shape(), Qt::BusyCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 20000));
  EXPECT_FALSE(memo_->IsLoading());
  EXPECT_EQ(memo_->viewport()->cursor().shape(), Qt::IBeamCursor);
  QString expected = bidquill::PageText(page);
  expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  EXPECT_EQ(memo_->toPlainText(), expected);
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
      // Every line break a page may have is one '\n', as the page check counts lines.
      {"lone CR, lone LF and LF CR", "a\rb\nc\n\rd", "a\nb\nc\n\nd"},
      {"paragraph separator",
       "a\xE2\x80\xA9"
       "b",
       "a\nb"},
      {"outside the Basic Multilingual Plane", "\xF0\x9F\x98\x80 \xF0\x90\x8D\x88",
       QString::fromUtf8("\U0001F600 \U00010348")},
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
    EXPECT_EQ(memo_->SelectionStart(), 0);
    EXPECT_EQ(memo_->SelectionEnd(), c.shown.size());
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
  memo_->Select(3, 3);
  QTest::mouseClick(copy_, Qt::LeftButton);
  EXPECT_EQ(Clipboard(), "before");

  // A selection across the line break.
  memo_->Select(6, 17);
  QTest::mouseClick(copy_, Qt::LeftButton);
  EXPECT_EQ(Clipboard(), "line\nsecond");

  // The seller's own edits are part of what is copied.
  memo_->setFocus();
  memo_->Select(0, 0);
  QTest::keyClicks(memo_, "<!-- edited -->");
  QTest::mouseClick(selectAll_, Qt::LeftButton);
  QTest::mouseClick(copy_, Qt::LeftButton);
  EXPECT_EQ(Clipboard(), "<!-- edited -->first line\nsecond line");
}

// Escape does what the window's close button does: the window and its findings hide.
TEST_F(Form2Test, EscapeHidesTheWindowAndItsFindings) {
  bidquill::Finding finding;
  finding.message = "a finding";
  form_->ShowChecked(std::make_shared<const std::string>("<p>page</p>"), {finding});
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  auto* check = Control<TPageCheckWindow>(*form_, "PageCheck");
  ASSERT_TRUE(check->isVisible());
  QTest::keyClick(memo_, Qt::Key_Escape);
  EXPECT_TRUE(form_->isHidden());
  EXPECT_TRUE(check->isHidden());
  EXPECT_EQ(memo_->toPlainText(), "<p>page</p>");

  // The findings' window on its own.
  form_->ShowChecked(std::make_shared<const std::string>("<p>page</p>"), {finding});
  ASSERT_TRUE(check->isVisible());
  QTest::keyClick(Control<QWidget>(*check, "FindingsText"), Qt::Key_Escape);
  EXPECT_TRUE(check->isHidden());
  EXPECT_TRUE(form_->isVisible());
}

}  // namespace
