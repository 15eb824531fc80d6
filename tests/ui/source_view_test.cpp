// The source view on its own: a text read while it shows, taken back, driven by keys and mouse.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "ui/controls/SourceView.h"
#include "ui/controls/TextSource.h"

namespace {

// A text that comes in the parts the test hands out. Each source made of it reads it from the
// start, waiting for the parts not handed out yet.
class HandedText : public std::enable_shared_from_this<HandedText> {
 public:
  void Hand(const QString& part, bool last = false) {
    const std::lock_guard lock(mutex_);
    parts_.push_back(part);
    last_ = last;
    handed_.notify_all();
  }
  // How many times a source asked for a part.
  int Calls() {
    const std::lock_guard lock(mutex_);
    return calls_;
  }
  // How many sources were made, and how many of them are gone.
  int Made() {
    const std::lock_guard lock(mutex_);
    return made_;
  }
  int Gone() {
    const std::lock_guard lock(mutex_);
    return gone_;
  }

  TSourceView::SourceMaker Maker() {
    return [self = shared_from_this()]() -> std::unique_ptr<bidquill::TextSource> {
      return std::make_unique<Source>(self);
    };
  }

 private:
  class Source : public bidquill::TextSource {
   public:
    explicit Source(std::shared_ptr<HandedText> text) : text_(std::move(text)) {
      const std::lock_guard lock(text_->mutex_);
      ++text_->made_;
    }
    ~Source() override {
      const std::lock_guard lock(text_->mutex_);
      ++text_->gone_;
    }
    bool Next(QString& part) override { return text_->Next(part, read_); }

   private:
    std::shared_ptr<HandedText> text_;
    std::size_t read_ = 0;
  };

  // Waits a little for a part, so that a thread waiting for one does not spin.
  bool Next(QString& part, std::size_t& read) {
    std::unique_lock lock(mutex_);
    ++calls_;
    handed_.wait_for(lock, std::chrono::milliseconds(2), [&] { return read < parts_.size(); });
    part.clear();
    if (read < parts_.size()) {
      part = parts_[read++];
    }
    return !(last_ && read == parts_.size());
  }

  std::mutex mutex_;
  std::condition_variable handed_;
  std::vector<QString> parts_;
  bool last_ = false;
  int calls_ = 0;
  int made_ = 0;
  int gone_ = 0;
};

class SourceViewTest : public ::testing::Test {
 protected:
  SourceViewTest() {
    view.resize(300, 120);
    view.show();
    view.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
  }

  // Shows a whole text at once.
  void Show(const QString& text) {
    auto handed = std::make_shared<HandedText>();
    handed->Hand(text, true);
    view.Load(handed->Maker());
    ASSERT_FALSE(view.IsLoading());
  }

  void Keys(QKeySequence::StandardKey key) {
    const QKeySequence sequence(key);
    QTest::keySequence(&view, sequence);
  }

  TSourceView view;
};

TEST_F(SourceViewTest, ShowsWhatIsReadWhileTheRestIsRead) {
  auto handed = std::make_shared<HandedText>();
  handed->Hand("<html>\r\n<p>first</p>\r");
  QSignalSpy loaded(&view, &TSourceView::Loaded);
  view.Load(handed->Maker());
  // The part read at once is there when Load returns.
  EXPECT_TRUE(view.IsLoading());
  EXPECT_EQ(view.toPlainText(), "<html>\n<p>first</p>\n");

  // Select All and Copy while the rest is still to come: the selection takes in the rest, and the
  // copy waits for it.
  QGuiApplication::clipboard()->setText("before");
  Keys(QKeySequence::SelectAll);
  Keys(QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  // Typing waits for the whole text.
  QTest::keyClicks(&view, "typed");

  handed->Hand("\n<p>second</p>");
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.toPlainText().endsWith("second</p>"); }));
  EXPECT_TRUE(view.IsLoading());
  handed->Hand("\r\n</html>", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }));
  const QString whole = "<html>\n<p>first</p>\n<p>second</p>\n</html>";
  EXPECT_EQ(view.toPlainText(), whole);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);
  EXPECT_EQ(view.SelectedText(), whole);
}

TEST_F(SourceViewTest, SpotsInAPartStillToComeAreSelectedWhenItComes) {
  auto handed = std::make_shared<HandedText>();
  handed->Hand(QString::fromUtf16(u"line one\r\n\U0001F600 line two "));
  view.Load(handed->Maker());
  // Line 2 (from 0: 1) is not whole yet; columns count the emoji as one character.
  view.SelectLinesAndColumns(1, 2, 1, 6);
  EXPECT_EQ(view.SelectedText(), "");
  handed->Hand("ends here\r\nline three", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.IsLoading(); }));
  EXPECT_EQ(view.SelectedText(), "line");
  // A line past the last is the last one.
  view.SelectLinesAndColumns(7, 0, 7, 4);
  EXPECT_EQ(view.SelectedText(), "line");
  EXPECT_EQ(view.CursorPosition(), view.toPlainText().size() - 6);
}

// A cancelled build takes its page back: the view shows again what it showed before, as the
// seller left it, and the load stops and lets its text go.
TEST_F(SourceViewTest, TakeBackStopsTheLoadAndShowsTheEarlierTextAsItWas) {
  Show("earlier page");
  view.Select(8, 8);
  QTest::keyClicks(&view, "edited ");
  view.Select(0, 7);

  auto handed = std::make_shared<HandedText>();
  handed->Hand("new page, ");
  view.Load(handed->Maker());
  ASSERT_TRUE(QTest::qWaitFor([&] { return handed->Calls() > 3; }));
  view.TakeBack();

  EXPECT_FALSE(view.IsLoading());
  EXPECT_EQ(view.toPlainText(), "earlier edited page");
  EXPECT_EQ(view.SelectedText(), "earlier");
  ASSERT_TRUE(QTest::qWaitFor([&] { return handed->Gone() == 1; }));
  const int calls = handed->Calls();
  handed->Hand("more of the new page", true);
  QTest::qWait(50);
  EXPECT_EQ(handed->Calls(), calls);
  EXPECT_EQ(view.toPlainText(), "earlier edited page");
  // Undo still reaches the edit made before.
  Keys(QKeySequence::Undo);
  EXPECT_EQ(view.toPlainText(), "earlier page");
}

// A text taken back that was still being read when the next came (so it could not be edited yet)
// is read again from its start.
TEST_F(SourceViewTest, TakeBackReadsAgainATextStoppedBeforeItWasWhole) {
  auto first = std::make_shared<HandedText>();
  first->Hand("first page, ");
  view.Load(first->Maker());
  Show("second page");
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->Gone() == 1; }));
  view.TakeBack();
  EXPECT_TRUE(view.IsLoading());
  EXPECT_EQ(view.toPlainText(), "first page, ");
  first->Hand("read whole", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.IsLoading(); }));
  EXPECT_EQ(view.toPlainText(), "first page, read whole");
  EXPECT_EQ(first->Made(), 2);
}

TEST_F(SourceViewTest, ANewLoadStopsTheOneUnderWay) {
  auto first = std::make_shared<HandedText>();
  first->Hand("first, ");
  view.Load(first->Maker());
  Show("second");
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->Gone() == 1; }));
  first->Hand("more of the first", true);
  QTest::qWait(50);
  EXPECT_EQ(view.toPlainText(), "second");
}

TEST(SourceView, DestroyedWhileLoadingStopsItsThread) {
  auto handed = std::make_shared<HandedText>();
  {
    TSourceView view;
    handed->Hand("part");
    view.Load(handed->Maker());
    ASSERT_TRUE(QTest::qWaitFor([&] { return handed->Calls() > 2; }));
  }
  EXPECT_EQ(handed->Gone(), 1);
}

TEST_F(SourceViewTest, KeysMoveSelectAndEdit) {
  Show("abc\ndefgh\n\U0001F600x");
  // Start of the text; arrows, Shift to select, Home and End.
  Keys(QKeySequence::MoveToStartOfDocument);
  Keys(QKeySequence::MoveToNextChar);
  Keys(QKeySequence::SelectNextLine);
  EXPECT_EQ(view.SelectedText(), "bc\nd");
  Keys(QKeySequence::SelectEndOfLine);
  EXPECT_EQ(view.SelectedText(), "bc\ndefgh");
  Keys(QKeySequence::MoveToStartOfLine);
  EXPECT_EQ(view.CursorPosition(), 4);
  EXPECT_EQ(view.SelectedText(), "");
  // A character outside the Basic Multilingual Plane is one step and one Delete.
  Keys(QKeySequence::MoveToEndOfDocument);
  Keys(QKeySequence::MoveToPreviousChar);
  Keys(QKeySequence::SelectPreviousChar);
  EXPECT_EQ(view.SelectedText(), QString::fromUtf16(u"\U0001F600"));
  QTest::keyClick(&view, Qt::Key_Delete);
  EXPECT_EQ(view.toPlainText(), "abc\ndefgh\nx");
  // Typing, Enter and Backspace; Undo takes back the last edit.
  QTest::keyClicks(&view, "yz");
  QTest::keyClick(&view, Qt::Key_Return);
  QTest::keyClick(&view, Qt::Key_Backspace);
  QTest::keyClick(&view, Qt::Key_Backspace);
  EXPECT_EQ(view.toPlainText(), "abc\ndefgh\nyx");
  Keys(QKeySequence::Undo);
  EXPECT_EQ(view.toPlainText(), "abc\ndefgh\nyzx");
  // Cut and Paste go through the clipboard, with its line breaks made the text's.
  Keys(QKeySequence::MoveToStartOfDocument);
  Keys(QKeySequence::SelectNextLine);
  Keys(QKeySequence::Cut);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "abc\n");
  QGuiApplication::clipboard()->setText("1\r\n2\r3");
  Keys(QKeySequence::Paste);
  EXPECT_EQ(view.toPlainText(), "1\n2\n3defgh\nyzx");
  // Ctrl+A then Ctrl+C copies the whole text.
  Keys(QKeySequence::SelectAll);
  Keys(QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\n2\n3defgh\nyzx");
  // Escape is not the box's: it goes on to the window.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&view, &escape);
  EXPECT_FALSE(escape.isAccepted());
}

TEST_F(SourceViewTest, PageKeysAndTheWheelScrollAndTheCursorStaysInView) {
  QString text;
  for (int line = 0; line < 1000; ++line) {
    text += QString::number(line) + "\n";
  }
  text += QString(3000, u'w') + "END";
  Show(text);
  QScrollBar* vertical = view.verticalScrollBar();
  EXPECT_EQ(vertical->maximum(), 1001 - vertical->pageStep());
  Keys(QKeySequence::MoveToNextPage);
  EXPECT_EQ(vertical->value(), vertical->pageStep());
  EXPECT_EQ(view.FirstVisibleLine(), vertical->pageStep());
  const QPointF at(50, 50);
  QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &wheel);
  EXPECT_GT(vertical->value(), vertical->pageStep());
  // The end of the long last line is brought into view sideways.
  Keys(QKeySequence::MoveToEndOfDocument);
  EXPECT_EQ(vertical->value(), vertical->maximum());
  EXPECT_GT(view.horizontalScrollBar()->value(), 2900);
  Keys(QKeySequence::MoveToStartOfLine);
  EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
}

TEST_F(SourceViewTest, MouseSelectsAndPaintsTheSelection) {
  Show("first word\nsecond line\nthird");
  const int line = view.fontMetrics().height();
  const QPoint onSecond(4 + view.fontMetrics().horizontalAdvance("se"), 4 + line + line / 2);
  // A double-click selects a word, a drag selects from where it began.
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(6, 4 + line / 2));
  EXPECT_EQ(view.SelectedText(), "first");
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(1, 4 + line / 2));
  QMouseEvent drag(QEvent::MouseMove, onSecond, view.viewport()->mapToGlobal(onSecond),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &drag);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, onSecond);
  EXPECT_EQ(view.SelectedText(), "first word\nse");

  // The selection is painted in the highlight colour, and only there.
  view.Select(0, 5);
  const QImage image = view.viewport()->grab().toImage();
  const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
  int inSelection = 0;
  int elsewhere = 0;
  const int firstWordEnd = 4 + view.fontMetrics().horizontalAdvance("first");
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixelColor(x, y) == highlight) {
        (x < firstWordEnd + 1 && y < 4 + line + 1 ? inSelection : elsewhere)++;
      }
    }
  }
  EXPECT_GT(inSelection, 0);
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(SourceViewTest, ContextMenuOffersTheEditCommands) {
  Show("text");
  view.Select(0, 2);
  QGuiApplication::clipboard()->setText("something to paste");
  std::unique_ptr<QMenu> menu(view.createStandardContextMenu());
  QStringList names;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) {
      names << action->objectName() + (action->isEnabled() ? "" : " (off)");
    }
  }
  EXPECT_EQ(names, QStringList({"edit-undo (off)", "edit-redo (off)", "edit-cut", "edit-copy",
                                "edit-paste", "edit-delete", "select-all"}));
  menu->findChild<QAction*>("edit-delete")->trigger();
  EXPECT_EQ(view.toPlainText(), "xt");
}

}  // namespace
