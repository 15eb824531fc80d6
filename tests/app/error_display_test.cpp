/*
 * Checks what the seller gets to see when something fails: the wording of the message, the box
 * that carries it and the state of the windows afterwards. The text rules are tested directly, on
 * strings and on exception pointers. The window tests cause real faults, such as a folder standing
 * where the page file belongs, and go through ClickShowingErrors, which watches for a box, clicks
 * and waits for the build to end. The last test lets an error escape an event handler and checks
 * that the application object shows it and goes on delivering events.
 */
#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/ErrorDisplay.h"
#include "engine/template.h"
#include "files/file_error.h"
#include "support/build_ended.h"
#include "support/control.h"
#include "support/lock_in_other_process.h"
#include "support/next_message.h"
#include "support/platform.h"
#include "support/temp_folder.h"
#include "ui/controls/CHButton.h"
#include "ui/controls/SourceView.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

namespace {

using bidquill::testing::Control;
using bidquill::testing::ReasonFor;
using bidquill::testing::TempFolder;

// The last character is judged by its code, not by whether it ends a sentence: up to '.' (0x2E)
// the text stays as it is, above that a full stop is added. So '!' (0x21), a blank (0x20) and a
// line feed (0x0A) all count as an ending. Empty text has no last character and stays empty.
TEST(FinalFullStopTest, AddedUnlessTheTextEndsInAFullStopOrACharacterBeforeIt) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"Stream write error", "Stream write error."},
      {"Access denied.", "Access denied."},
      {"Is it there?", "Is it there?."},          // '?' sorts after '.'
      {"ends in a slash/", "ends in a slash/."},  // '/' is the first character after '.'
      {"ends in a dash-", "ends in a dash-"},     // '-' is the last character before '.'
      {"Stop!", "Stop!"},
      {"(quoted)", "(quoted)"},
      {"trailing blank ", "trailing blank "},
      {"line\n", "line\n"},
      {"Gr\xc3\xb6\xc3\x9f"
       "e",
       "Gr\xc3\xb6\xc3\x9f"
       "e."},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(bidquill::WithFinalFullStop(QString::fromUtf8(text)), QString::fromUtf8(shown))
        << text;
  }
}

// Clicks the control of the main window and describes the general error message box that a fault
// behind the click shows, answered with its first button. A page build the click starts is let
// run to its end.
struct ClickResult {
  bool shown = false;
  bidquill::testing::ShownMessage box;
};

// The watcher has to exist before the click, since a box may open while the click is still being
// handled. The build goes on after the click returns, so the answer is read only once it has
// ended. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
// value.
ClickResult ClickShowingErrors(const TForm1& form1, QWidget* control) {
  bidquill::testing::NextMessage message;
  QTest::mouseClick(control, Qt::LeftButton);
  EXPECT_TRUE(bidquill::testing::BuildEnded(form1));
  return {message.Answered(), message.Shown()};
}

class GeneralErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form1.Form2 = &form2;
    // With an empty output folder PageFileIn picks the folder of the executable; this keeps the
    // pages in the test's own folder.
    form1.OutputFolder = folder.path();
    form1.show();
  }

  // Members are destroyed in reverse order, so form1 goes first, while the form2 it points to and
  // the folder it saves in still exist.
  TempFolder folder;
  TForm2 form2;
  TForm1 form1;
};

TEST_F(GeneralErrorTest, PageFileThatCannotBeCreatedIsShownAndTheWindowGoesOn) {
  const auto templateFile = folder.WriteFile("template.html", "<p>%name%</p>");
  // A folder of the same name makes creating the page file fail, while the template can still be
  // read and the page made.
  std::filesystem::create_directory(folder / "lotvane.html");
  auto* buildPage = Control<TCHButton>(form1, "CHButton1");
  auto* itemName = Control<QLineEdit>(form1, "Edit1");
  itemName->setText("Lamp");
  Control<QLineEdit>(form1, "Edit5")->setText(QString::fromStdString(templateFile.string()));

  const auto [shown, box] = ClickShowingErrors(form1, buildPage);

  ASSERT_TRUE(shown);
  EXPECT_EQ(box.caption, "Bidquill");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QStringList{"OK"});
  EXPECT_TRUE(box.IsCentred());
  const QString pageFile = QString::fromStdString((folder / "lotvane.html").string());
  // The reason differs between systems, so only its form is checked: one space before it, then
  // text that ends in exactly one full stop. The path is escaped because its dots and backslashes
  // mean something else in a pattern.
  const QRegularExpression form("^Cannot create file \"" + QRegularExpression::escape(pageFile) +
                                "\"\\. [^ ].*[^.]\\.$");
  EXPECT_TRUE(form.match(box.text).hasMatch()) << box.text.toStdString();

  // The page was shown before saving failed; the button is up again and the next build works.
  EXPECT_TRUE(form2.isVisible());
  EXPECT_EQ(Control<TSourceView>(form2, "Memo1")->toPlainText(), "<p>Lamp</p>");
  EXPECT_FALSE(buildPage->IsPressed());
  // The folder is empty, so remove takes it away and the next build can create its file there.
  std::filesystem::remove(folder / "lotvane.html");
  itemName->setText("Chair");
  EXPECT_FALSE(ClickShowingErrors(form1, buildPage).shown);
  EXPECT_EQ(bidquill::testing::ReadBytes(folder / "lotvane.html"), "<p>Chair</p>");
}

TEST_F(GeneralErrorTest, TemplateThatCannotBeOpenedIsShownAndNothingElseHappens) {
  const auto templateFile = folder.WriteFile("template.html", "<p>%name%</p>");
  folder.WriteFile("lotvane.html", "previous page");
  Control<QLineEdit>(form1, "Edit5")->setText(QString::fromStdString(templateFile.string()));
  // The template still exists, so TemplateChosen accepts it and the failure comes when MakePage
  // opens it, before a page is shown or saved. The lock is held until the test ends.
  const bidquill::testing::LockInOtherProcess lock(
      templateFile, bidquill::testing::LockInOtherProcess::Kind::kExclusive);

  const auto [shown, box] = ClickShowingErrors(form1, Control<TCHButton>(form1, "CHButton1"));

  ASSERT_TRUE(shown);
  EXPECT_EQ(box.caption, "Bidquill");
  EXPECT_EQ(box.text,
            QString::fromStdString("Cannot open file \"" + templateFile.string() + "\". " +
                                   ReasonFor(bidquill::testing::Fault::kInUse) + "."));
  EXPECT_FALSE(form2.isVisible());
  EXPECT_EQ(bidquill::testing::ReadBytes(folder / "lotvane.html"), "previous page");
}

TEST_F(GeneralErrorTest, LinkTheListRefusesIsShownAndTheBoxKeepsIt) {
  auto* links = Control<QComboBox>(form1, "ComboBox1");
  auto* linkBox = Control<QLineEdit>(form1, "Edit7");
  auto* addLink = Control<QToolButton>(form1, "SpeedButton3");
  // A combo box that is full ignores further insertions, so with room for one entry "a.jpg" goes
  // in and "b.jpg" is refused.
  links->setMaxCount(1);
  linkBox->setText("a.jpg");
  EXPECT_FALSE(ClickShowingErrors(form1, addLink).shown);
  linkBox->setText("b.jpg");

  const auto [shown, box] = ClickShowingErrors(form1, addLink);

  ASSERT_TRUE(shown);
  EXPECT_EQ(box.caption, "Bidquill");
  EXPECT_EQ(box.text, "Unable to insert a line.");
  EXPECT_EQ(links->count(), 1);
  EXPECT_EQ(linkBox->text(), "b.jpg");
}

// SellerTextOf gives the sentence without a final full stop. The two library errors carry internal
// text, which must not reach the seller. The limit of 1 << 30 bytes is shown as 1024 MiB.
TEST(SellerTextTest, ErrorsWrittenForTheSellerKeepTheirTextOthersGiveAPlainSentence) {
  const QString memory = "There is not enough memory to finish this action";
  const QString unexpected = "An unexpected error stopped this action";
  const struct {
    const char* name;
    // An exception pointer can hold whatever can be thrown, so the int 42 fits in the same table
    // as the exception classes.
    std::exception_ptr error;
    QString text;
  } cases[] = {
      {"file error", std::make_exception_ptr(bidquill::FileError("Cannot open file \"a\". Gone")),
       "Cannot open file \"a\". Gone"},
      {"page too large", std::make_exception_ptr(bidquill::PageTooLargeError(std::size_t{1} << 30)),
       "The page would grow larger than 1024 MiB while its tokens are filled in"},
      {"list refusing an entry",
       std::make_exception_ptr(bidquill::SellerError("Unable to insert a line")),
       "Unable to insert a line"},
      {"out of memory", std::make_exception_ptr(std::bad_alloc()), memory},
      {"string too long", std::make_exception_ptr(std::length_error("basic_string::_M_create")),
       memory},
      {"any other library error",
       std::make_exception_ptr(std::runtime_error("vector::_M_range_check")), unexpected},
      {"not an exception class", std::make_exception_ptr(42), unexpected},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bidquill::SellerTextOf(c.error), c.text) << c.name;
  }
}

// An object whose event handler fails, as a handler not wrapped for the general error display
// would.
class FailingReceiver : public QObject {
 public:
  // Only the User event fails; the others take the normal path, so one receiver serves for both
  // the failing and the ordinary event.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) {
      throw bidquill::SellerError("Handler failed");
    }
    return QObject::event(event);
  }
};

TEST(ApplicationObjectTest, ShowsAnErrorEscapingAnEventHandlerAndGoesOn) {
  // The test program has to run with this application class. With a plain one the cast gives null,
  // and the test stops here before the error can escape.
  auto* application = dynamic_cast<bidquill::TApplication*>(QCoreApplication::instance());
  ASSERT_NE(application, nullptr);
  FailingReceiver receiver;
  bidquill::testing::NextMessage message;

  QEvent failing(QEvent::User);
  // sendEvent delivers before it returns, so the box has already been answered by the next check.
  // False means that the failed event does not count as handled.
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &failing));

  ASSERT_TRUE(message.Answered());
  EXPECT_EQ(message.Shown().caption, "Bidquill");
  EXPECT_EQ(message.Shown().text, "Handler failed.");
  // Events go on being delivered afterwards.
  QEvent ordinary(QEvent::None);
  QCoreApplication::sendEvent(&receiver, &ordinary);
}

}  // namespace
