/*
 * Checks how errors reach the user: the full stop added to a message, the box raised when a
 * button's handler fails, and the same box for an exception escaping a plain event handler. The
 * box holds up the click or sendEvent that raised it until it is closed, so a timer started
 * beforehand copies what the box shows and presses its first button. The tests compare that copy,
 * then use the window or receiver again.
 */
#include <filesystem>
#include <stdexcept>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "ui/CHButton.h"
#include "ui/ErrorDisplay.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {

using bidquill::testing::TempFolder;

// The last character's code is weighed against '.' (0x2E): '-' (0x2D), '!', ')', blank and line
// feed leave the text alone, while '/' (0x2F), '?' and letters get a stop. Empty text stays empty.
TEST(FinalFullStopTest, AddedUnlessTheTextEndsInAFullStopOrACharacterBeforeIt) {
  // The last case splits its literals so that the 'e' is not read as a further hex digit of \x9f.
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

// The general error message box the next fault shows, closed with its first button.
struct GeneralErrorBox {
  // Stays false, with the other fields at their defaults, when the click raised no message box.
  bool shown = false;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
};

// Clicks the control; the general error message box that a fault behind the click shows is
// answered with its first button and described.
GeneralErrorBox ClickShowingErrors(QWidget* control) {
  GeneralErrorBox box;
  QElapsedTimer waited;
  waited.start();
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (message != nullptr) {
      box.shown = true;
      box.caption = message->windowTitle();
      box.text = message->text();
      box.icon = message->icon();
      for (QAbstractButton* button : message->buttons()) {
        box.buttons << button->text().remove(u'&');
      }
      // Closing the box lets mouseClick return, so everything is read from the message before
      // this.
      message->buttons().front()->click();
    } else if (waited.hasExpired(5000) && QApplication::activeModalWidget() != nullptr) {
      // A modal widget that is no QMessageBox is closed after five seconds so that the click
      // cannot hang; box.shown stays false.
      QApplication::activeModalWidget()->close();
    }
  });
  timer.start(10);
  QTest::mouseClick(control, Qt::LeftButton);
  return box;
}

class GeneralErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form1.Form2 = &form2;
    form1.OutputFolder = folder.path();
    form1.show();
  }

  // Members are destroyed in reverse order, so form1 goes before the form2 it points to, and the
  // folder outlives both windows.
  TempFolder folder;
  TForm2 form2;
  TForm1 form1;
};

TEST_F(GeneralErrorTest, PageFileThatCannotBeCreatedIsShownAndTheWindowGoesOn) {
  const auto templateFile = folder.WriteFile("template.html", "<p>%name%</p>");
  // A folder holding the page's name makes creating the file fail.
  std::filesystem::create_directory(folder / "lotvane.html");
  form1.Edit1->setText("Lamp");
  form1.Edit5->setText(QString::fromStdString(templateFile.string()));

  const GeneralErrorBox box = ClickShowingErrors(form1.CHButton1);

  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.caption, "Bidquill");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QStringList{"OK"});
  const QString pageFile = QString::fromStdString((folder / "lotvane.html").string());
  // The system's reason varies, so only its shape is checked: no extra blank before it and exactly
  // one full stop at the end. "Is a directory." fits, "Is a directory.." does not. The path is
  // escaped because its dots would match any character.
  const QRegularExpression form("^Cannot create file \"" + QRegularExpression::escape(pageFile) +
                                "\"\\. [^ ].*[^.]\\.$");
  EXPECT_TRUE(form.match(box.text).hasMatch()) << box.text.toStdString();

  // The page was shown before saving failed; the button is up again and the next build works.
  EXPECT_TRUE(form2.isVisible());
  EXPECT_EQ(form2.Memo1->toPlainText(), "<p>Lamp</p>");
  EXPECT_FALSE(form1.CHButton1->IsPressed());
  std::filesystem::remove(folder / "lotvane.html");
  form1.Edit1->setText("Chair");
  EXPECT_FALSE(ClickShowingErrors(form1.CHButton1).shown);
  EXPECT_EQ(bidquill::testing::ReadBytes(folder / "lotvane.html"), "<p>Chair</p>");
}

TEST_F(GeneralErrorTest, LinkTheListRefusesIsShownAndTheBoxKeepsIt) {
  // With room for one entry, a.jpg fills the list and b.jpg is the link refused.
  form1.ComboBox1->setMaxCount(1);
  form1.Edit7->setText("a.jpg");
  EXPECT_FALSE(ClickShowingErrors(form1.SpeedButton3).shown);
  form1.Edit7->setText("b.jpg");

  const GeneralErrorBox box = ClickShowingErrors(form1.SpeedButton3);

  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.caption, "Bidquill");
  EXPECT_EQ(box.text, "Unable to insert a line.");
  EXPECT_EQ(form1.ComboBox1->count(), 1);
  EXPECT_EQ(form1.Edit7->text(), "b.jpg");
}

// An object whose event handler fails, as a handler not wrapped for the general error display
// would.
class FailingReceiver : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) {
      throw std::runtime_error("Handler failed");
    }
    return QObject::event(event);
  }
};

TEST(ApplicationObjectTest, ShowsAnErrorEscapingAnEventHandlerAndGoesOn) {
  // The test needs the program's own application object, since a plain QApplication would let the
  // exception out of sendEvent.
  auto* application = dynamic_cast<bidquill::TApplication*>(QCoreApplication::instance());
  ASSERT_NE(application, nullptr);
  FailingReceiver receiver;
  QString shownText;
  QString shownCaption;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shownCaption = message->windowTitle();
      shownText = message->text();
      message->buttons().front()->click();
    }
  });
  answer.start(10);

  QEvent failing(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &failing));

  EXPECT_EQ(shownCaption, "Bidquill");
  EXPECT_EQ(shownText, "Handler failed.");
  // Events go on being delivered afterwards.
  QEvent ordinary(QEvent::None);
  QCoreApplication::sendEvent(&receiver, &ordinary);
}

}  // namespace
