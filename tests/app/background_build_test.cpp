// "Build Page" with the file work off the GUI thread: the progress dialog of a long build and its
// "Cancel", a short build without one, a second click and closing the window during a build.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/BackgroundBuild.h"
#include "support/build_ended.h"
#include "support/control.h"
#include "support/next_message.h"
#include "support/temp_folder.h"
#include "ui/controls/CHButton.h"
#include "ui/controls/SourceView.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

namespace {

using bidquill::testing::BuildEnded;
using bidquill::testing::Control;
using bidquill::testing::FolderEntries;
using bidquill::testing::NextMessage;
using bidquill::testing::ReadBytes;
using bidquill::testing::TempFolder;

using Names = std::vector<std::string>;

// Holds a build up in its progress reports until the test opens it or the build is asked to
// stop; ten seconds at the most, so that a failing test cannot hang.
class Gate {
 public:
  void Wait(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.wait_for(lock, stop, std::chrono::seconds(10), [this] { return open_; });
  }

  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

  // Whether a build has come to the gate.
  bool Reached() {
    const std::lock_guard lock(mutex_);
    return reached_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool open_ = false;
  bool reached_ = false;
};

// Records whether any progress dialog of the program was shown while it lives.
class ProgressDialogWatch : public QObject {
 public:
  ProgressDialogWatch() { qApp->installEventFilter(this); }
  ~ProgressDialogWatch() override { qApp->removeEventFilter(this); }

  bool Shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) != nullptr) {
      shown_ = true;
    }
    return false;
  }

 private:
  bool shown_ = false;
};

using Step = TBackgroundBuild::Step;

class BackgroundBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form1.Form2 = &form2;
    form1.OutputFolder = folder.path();
    form1.show();
  }

  void TearDown() override { EXPECT_EQ(QApplication::activeModalWidget(), nullptr); }

  // A template in the folder, chosen in the window, and the item's name.
  void ChooseTemplate(const std::string& text, const QString& name) {
    const auto file = folder.WriteFile("template.html", text);
    Control<QLineEdit>(form1, "Edit5")->setText(QString::fromStdString(file.string()));
    Control<QLineEdit>(form1, "Edit1")->setText(name);
  }

  // Builds from now on wait at the gate in the given step: in their progress reports while the
  // page is made, or just before it is saved.
  void HoldBuilds(Step step = Step::kMaking) { heldIn = step; }

  void ClickBuildPage() { QTest::mouseClick(buildPage, Qt::LeftButton); }

  bool GateReached() {
    return QTest::qWaitFor([this] { return gate.Reached(); }, 10000);
  }

  // Declared first, so that they outlive the window and the build held at the gate.
  Gate gate;
  std::atomic<std::optional<Step>> heldIn;
  TempFolder folder;
  TForm2 form2;
  TForm1 form1{nullptr, [this](Step step, std::stop_token stop) {
                 if (heldIn.load() == step) {
                   gate.Wait(stop);
                 }
               }};
  TBackgroundBuild* const build = Control<TBackgroundBuild>(form1, "PageBuild");
  TCHButton* const buildPage = Control<TCHButton>(form1, "CHButton1");
  TSourceView* const sourceText = Control<TSourceView>(form2, "Memo1");
};

TEST_F(BackgroundBuildTest, LongBuildShowsItsProgressAndCancelStopsItKeepingThePreviousPage) {
  folder.WriteFile("lotvane.html", "previous page");
  const std::string text = "<p>%name%</p>";
  ChooseTemplate(text, "Lamp");
  const Names before = {"lotvane.html", "template.html"};
  HoldBuilds();
  NextMessage message;

  ClickBuildPage();
  ASSERT_TRUE(GateReached());
  QProgressDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    dialog = form1.findChild<QProgressDialog*>("ProgressDialog");
    return dialog != nullptr && dialog->isVisible();
  }));
  // The main window stays usable: "Exit" and its close button work during a build.
  EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
  EXPECT_EQ(dialog->parentWidget(), &form1);
  // How far the build is, in bytes of the template.
  auto* bar = dialog->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() == static_cast<int>(text.size()); }));
  auto* cancel = dialog->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), "Cancel");

  QTest::mouseClick(cancel, Qt::LeftButton);

  ASSERT_TRUE(BuildEnded(form1));
  EXPECT_FALSE(message.Answered()) << message.Shown().text.toStdString();
  EXPECT_EQ(form1.findChild<QProgressDialog*>("ProgressDialog"), nullptr);
  EXPECT_FALSE(form2.isVisible());
  EXPECT_TRUE(sourceText->toPlainText().isEmpty());
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "previous page");
  EXPECT_EQ(FolderEntries(folder.path()), before);
}

// The page reaches the source window while the page file still holds the previous page; the new
// one is saved after.
TEST_F(BackgroundBuildTest, ShortBuildShowsThePageThenSavesItWithoutAProgressDialog) {
  folder.WriteFile("lotvane.html", "previous page");
  ChooseTemplate("<p>%name%</p>", "Lamp");
  std::optional<std::string> fileWhenShown;
  QObject::connect(sourceText, &TSourceView::textChanged, &form2,
                   [&] { fileWhenShown = ReadBytes(folder / "lotvane.html"); });
  const ProgressDialogWatch watch;

  ClickBuildPage();
  ASSERT_TRUE(BuildEnded(form1));

  EXPECT_EQ(fileWhenShown, "previous page");
  EXPECT_TRUE(form2.isVisible());
  EXPECT_EQ(sourceText->toPlainText(), "<p>Lamp</p>");
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "<p>Lamp</p>");
  // Nor does one come later, when the delay after which a long build shows it has passed.
  QTest::qWait(TBackgroundBuild::kProgressDelayMs + 200);
  EXPECT_FALSE(watch.Shown());
}

TEST_F(BackgroundBuildTest, SecondClickWhileABuildRunsStartsNothing) {
  ChooseTemplate("[%name%]", "first");
  HoldBuilds();
  const QSignalSpy finished(build, &TBackgroundBuild::Finished);

  ClickBuildPage();
  ASSERT_TRUE(GateReached());
  Control<QLineEdit>(form1, "Edit1")->setText("second");
  ClickBuildPage();
  gate.Open();
  ASSERT_TRUE(BuildEnded(form1));

  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(sourceText->toPlainText(), "[first]");
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "[first]");
  // The button works again once the build has ended.
  ClickBuildPage();
  ASSERT_TRUE(BuildEnded(form1));
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "[second]");
}

// Cancelled once its page is shown, while it is being saved: the windows show the previous page
// again, as the page file still does.
TEST_F(BackgroundBuildTest, CancelWhileSavingTakesBackTheShownPage) {
  ChooseTemplate("<p>%name%</p>", "first");
  ClickBuildPage();
  ASSERT_TRUE(BuildEnded(form1));
  Control<QLineEdit>(form1, "Edit1")->setText("second");
  HoldBuilds(Step::kSaving);

  ClickBuildPage();
  ASSERT_TRUE(GateReached());
  EXPECT_EQ(sourceText->toPlainText(), "<p>second</p>");
  build->Cancel();

  ASSERT_TRUE(BuildEnded(form1));
  EXPECT_TRUE(form2.isVisible());
  EXPECT_EQ(sourceText->toPlainText(), "<p>first</p>");
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "<p>first</p>");
  EXPECT_EQ(FolderEntries(folder.path()), (Names{"lotvane.html", "template.html"}));
}

// "Build Page" right after "Cancel", while the cancelled build is still winding down, builds
// with the values of the second click.
TEST_F(BackgroundBuildTest, BuildPageRightAfterCancelStartsANewBuild) {
  ChooseTemplate("[%name%]", "first");
  HoldBuilds();
  ClickBuildPage();
  ASSERT_TRUE(GateReached());

  build->Cancel();
  heldIn = std::nullopt;
  Control<QLineEdit>(form1, "Edit1")->setText("second");
  ClickBuildPage();

  ASSERT_TRUE(BuildEnded(form1));
  EXPECT_EQ(sourceText->toPlainText(), "[second]");
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "[second]");
}

// Closing the main window while the page is being made, or once it is shown and about to be
// saved, stops the build and leaves the page file as it was.
class BackgroundBuildCloseTest : public BackgroundBuildTest,
                                 public ::testing::WithParamInterface<Step> {};

TEST_P(BackgroundBuildCloseTest, ClosingTheWindowStopsTheBuildWithNothingSaved) {
  folder.WriteFile("lotvane.html", "previous page");
  ChooseTemplate("<p>%name%</p>", "Lamp");
  HoldBuilds(GetParam());
  NextMessage message;

  ClickBuildPage();
  ASSERT_TRUE(GateReached());
  form1.close();

  // Only the stop lets the build past the gate.
  ASSERT_TRUE(BuildEnded(form1));
  EXPECT_FALSE(form1.isVisible());
  EXPECT_FALSE(message.Answered());
  if (GetParam() == Step::kMaking) {
    EXPECT_FALSE(form2.isVisible());
  }
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "previous page");
  EXPECT_EQ(FolderEntries(folder.path()), (Names{"lotvane.html", "template.html"}));
}

INSTANTIATE_TEST_SUITE_P(EachStep, BackgroundBuildCloseTest,
                         ::testing::Values(Step::kMaking, Step::kSaving),
                         [](const ::testing::TestParamInfo<Step>& info) {
                           return info.param == Step::kMaking ? "WhileMaking" : "BeforeSaving";
                         });

// As when the program ends: the window goes while its build is held up; the build is stopped and
// waited for, and leaves nothing behind.
TEST(BackgroundBuildEndTest, WindowDestroyedDuringABuildStopsAndWaitsForIt) {
  Gate gate;
  const TempFolder folder;
  const auto file = folder.WriteFile("template.html", "<p>%name%</p>");
  auto form1 =
      std::make_unique<TForm1>(nullptr, [&gate](Step, std::stop_token stop) { gate.Wait(stop); });
  form1->OutputFolder = folder.path();
  Control<QLineEdit>(*form1, "Edit5")->setText(QString::fromStdString(file.string()));
  form1->show();

  QTest::mouseClick(Control<TCHButton>(*form1, "CHButton1"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Reached(); }, 10000));
  form1.reset();

  EXPECT_EQ(FolderEntries(folder.path()), Names{"template.html"});
}

}  // namespace
