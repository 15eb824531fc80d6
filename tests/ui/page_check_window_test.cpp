// The "Page Check" window and "Open in Browser", driven through the real windows: the main
// window builds, the source window shows the page, the findings appear beside it.
#include <filesystem>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include "support/build_ended.h"
#include "support/control.h"
#include "support/next_message.h"
#include "support/temp_folder.h"
#include "ui/controls/CHButton.h"
#include "ui/controls/SourceView.h"
#include "ui/windows/PageCheckWindow.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

namespace {

using bidquill::testing::BuildEnded;
using bidquill::testing::Control;
using bidquill::testing::NextMessage;
using bidquill::testing::TempFolder;

// Stands in for the desktop's browser: records the addresses it is asked to open.
class BrowserRecorder : public QObject {
  Q_OBJECT

 public:
  BrowserRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  ~BrowserRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

  QList<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened << url; }
};

// A template with a script, a picture and a near-token; a non-BMP character before the
// near-token takes two places in the text but one column.
constexpr const char* kFaultyTemplate =
    "<script>x</script>\r\n<img src=\"%picture%\">\r\n<p>\xF0\x9F\x98\x80 %Name%</p>\r\n";

class PageCheckWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form1.Form2 = &form2;
    form1.OutputFolder = folder.path();
    form1.show();
    Control<QLineEdit>(form1, "Edit7")->setText(QStringLiteral("http://example.com/a.jpg"));
    QTest::mouseClick(Control<QToolButton>(form1, "SpeedButton3"), Qt::LeftButton);
  }

  // Builds the page of this template; true when no error box came up.
  bool Build(const std::string& templateText) {
    const auto file = folder.WriteFile("template.html", templateText);
    Control<QLineEdit>(form1, "Edit5")->setText(QString::fromStdString(file.string()));
    NextMessage message;
    QTest::mouseClick(Control<TCHButton>(form1, "CHButton1"), Qt::LeftButton);
    EXPECT_TRUE(BuildEnded(form1));
    return !message.Answered();
  }

  QString Listed() const { return findings->toPlainText(); }
  QString Selected() const { return source->SelectedText(); }

  TempFolder folder;
  TForm2 form2;
  TForm1 form1;
  TPageCheckWindow* const check = Control<TPageCheckWindow>(form2, "PageCheck");
  QPlainTextEdit* const findings = Control<QPlainTextEdit>(*check, "FindingsText");
  TSourceView* const source = Control<TSourceView>(form2, "Memo1");
};

TEST_F(PageCheckWindowTest, FindingsAppearBesideTheSourceWindowWhichKeepsTheFocus) {
  ASSERT_TRUE(Build(kFaultyTemplate));
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form2));
  EXPECT_TRUE(check->isVisible());
  EXPECT_EQ(check->windowTitle(), "Page Check");
  EXPECT_EQ(check->windowModality(), Qt::NonModal);
  // Shown without being activated (the offscreen platform activates whatever it shows, so the
  // end-to-end test checks the focus itself under an X server).
  EXPECT_TRUE(check->testAttribute(Qt::WA_ShowWithoutActivating));
  // Beside the source window, not over it, and on the screen; neither covers the main window's
  // "Build Page" and "Exit" (the screen has no room for the source window beside the main window
  // whole, so it covers the top of it).
  EXPECT_FALSE(check->frameGeometry().intersects(form2.frameGeometry()));
  const QRect screen = form2.screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(check->frameGeometry()));
  EXPECT_TRUE(screen.contains(form2.frameGeometry()));
  for (const char* name : {"CHButton1", "CHButton2"}) {
    auto* button = Control<TCHButton>(form1, name);
    const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_FALSE(form2.frameGeometry().intersects(onScreen)) << name;
    EXPECT_FALSE(check->frameGeometry().intersects(onScreen)) << name;
  }
  EXPECT_EQ(Listed(),
            "1:1  error  <script> runs a script: marketplaces strip it or refuse the page  "
            "(template)\n"
            "2:11  error  src loads an insecure http:// address: marketplaces refuse it, use "
            "https://  (Links of other images, 1st)\n"
            "3:6  warning  %Name% is no token: did you mean %name%?  (template)");

  // A later build without findings hides the window; one with findings shows it again.
  ASSERT_TRUE(Build("<p>%picture%</p>"));
  EXPECT_TRUE(check->isHidden());
  ASSERT_TRUE(Build(kFaultyTemplate));
  EXPECT_TRUE(check->isVisible());
  // Closing the source window closes the findings' window too.
  form2.close();
  EXPECT_TRUE(check->isHidden());
}

TEST_F(PageCheckWindowTest, DoubleClickOrEnterSelectsTheSpotInTheSourceWindow) {
  ASSERT_TRUE(Build(kFaultyTemplate));
  const QTextBlock third = findings->document()->findBlockByNumber(2);
  QTextCursor onThird(third);
  const QPoint point = findings->cursorRect(onThird).center();
  QTest::mouseDClick(findings->viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(Selected(), "%Name%");
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form2));

  QTextCursor onSecond(findings->document()->findBlockByNumber(1));
  findings->setTextCursor(onSecond);
  QTest::keyClick(findings, Qt::Key_Return);
  EXPECT_EQ(Selected(), "http://example.com/a.jpg");
}

TEST_F(PageCheckWindowTest, ListIsTextToSelectAndCopy) {
  ASSERT_TRUE(Build(kFaultyTemplate));
  QTest::keyClick(findings, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(findings, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Listed());
  EXPECT_TRUE(findings->isReadOnly());
}

TEST_F(PageCheckWindowTest, OpenInBrowserOpensTheSavedPageOnlyWhenItIsTheLastOneBuilt) {
  BrowserRecorder browser;
  const auto pressF12 = [this] {
    // The offscreen platform activates the findings' window when it is shown, possibly after
    // the source window was activated: wait until the source window really is the active one.
    form2.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([this] {
      form2.activateWindow();
      return QApplication::activeWindow() == &form2;
    }));
    NextMessage message;
    QTest::keyClick(source, Qt::Key_F12);
    return message.Answered() ? message.Shown().text : QString();
  };
  const QString pageFile = QString::fromStdString((folder / "lotvane.html").string());

  ASSERT_TRUE(Build(kFaultyTemplate));
  EXPECT_EQ(pressF12(), "");
  EXPECT_EQ(browser.opened, QList<QUrl>{QUrl::fromLocalFile(pageFile)});

  // The context menu of the text offers the same.
  emit source->customContextMenuRequested(QPoint(5, 5));
  QMenu* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&menu] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr;
  }));
  QAction* open = menu->findChild<QAction*>(QStringLiteral("OpenInBrowser"));
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text(), "Open in Browser");
  EXPECT_EQ(open->shortcut(), QKeySequence(Qt::Key_F12));
  open->trigger();
  menu->close();
  EXPECT_EQ(browser.opened.size(), 2);

  // The next save fails and leaves the older page: F12 says so instead of showing it.
  std::filesystem::permissions(folder / "lotvane.html", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
  EXPECT_FALSE(Build("<p>%picture%</p>"));
  EXPECT_EQ(pressF12(), "The page last built was not saved as \"" + pageFile +
                            "\", so it cannot be opened in the browser.");
  EXPECT_EQ(browser.opened.size(), 2);
}

TEST(PageCheckWindow, NoPageBuiltYetIsSaidSo) {
  TForm2 form2;
  NextMessage message;
  form2.OpenInBrowserKey->activated();
  EXPECT_TRUE(message.Answered());
  EXPECT_EQ(message.Shown().text,
            "No page has been built yet, so there is none to open in the "
            "browser.");
  EXPECT_EQ(message.Shown().caption, "Bidquill");
}

TEST(PageCheckWindow, OriginsAreNamedByTheLabelsOfTheirFields) {
  using bidquill::Finding;
  using bidquill::PageSource;
  using bidquill::TagSetting;
  const struct {
    PageSource source;
    std::size_t link;
    TagSetting setting;
    const char* name;
  } cases[] = {
      {PageSource::kTemplate, 0, TagSetting::kNone, "template"},
      {PageSource::kItemName, 0, TagSetting::kNone, "Name of Item"},
      {PageSource::kEMailAddress, 0, TagSetting::kNone, "E-Mail Address"},
      {PageSource::kPictureLink, 1, TagSetting::kNone, "Links of other images, 2nd"},
      {PageSource::kPictureLink, 10, TagSetting::kNone, "Links of other images, 11th"},
      {PageSource::kPictureLink, 22, TagSetting::kNone, "Links of other images, 23rd"},
      {PageSource::kAuctionsUrl, 0, TagSetting::kNone, "URL of other auctions"},
      {PageSource::kBodyTag, 0, TagSetting::kBackgroundColor, "Background Color"},
      {PageSource::kBodyTag, 0, TagSetting::kBackgroundImage, "Use background image?"},
      {PageSource::kImageTag, 0, TagSetting::kImageAddress, "Image to show on page"},
  };
  for (const auto& c : cases) {
    Finding finding;
    finding.origin = {c.source, c.link};
    finding.setting = c.setting;
    EXPECT_EQ(bidquill::OriginName(finding), c.name);
  }
}

}  // namespace

#include "page_check_window_test.moc"
