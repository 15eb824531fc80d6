// Listing files in the main window: Ctrl+S and Ctrl+O, files dropped on the window, and a page
// built from an opened listing against `bidquill build` with the same file.

#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "inventory/build_command.h"
#include "inventory/listing_file.h"
#include "support/build_ended.h"
#include "support/control.h"
#include "support/next_dialog.h"
#include "support/next_message.h"
#include "support/temp_folder.h"
#include "ui/controls/CHButton.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

namespace {

using bidquill::testing::BuildEnded;
using bidquill::testing::Control;
using bidquill::testing::FolderEntries;
using bidquill::testing::NextDialog;
using bidquill::testing::NextMessage;
using bidquill::testing::ReadBytes;
using bidquill::testing::TempFolder;

// The backslashes in this raw string reach the file as they stand, so \r\n is a JSON escape that
// becomes a real line break only when the listing is read. TEMPLATE is a placeholder that LampFile
// fills in. SKU and Stock are the two fields that come back in otherFields, and the empty
// TextColorCode covers a colour that is not set.
constexpr const char* kLampListing = R"({
  "Version": 1,
  "SKU": "LAMP-01",
  "ItemName": "Messinglampe – 1930",
  "Description": "Grüner Schirm.\r\nVoll funktionsfähig.",
  "Shipping": "12,50 €",
  "Condition": "gebraucht\nsehr gut",
  "EMailAddress": "me@example.com",
  "PictureLinks": ["https://example.com/1.jpg", "https://example.com/2.jpg"],
  "AuctionsUrl": "https://example.com/me",
  "BgColorCode": "#FFFFF0",
  "TextColorCode": "",
  "LinkColorCode": "#0000C0",
  "UseBackgroundImage": true,
  "BackgroundImage": "paper.gif",
  "ShowImage": true,
  "ImageUrl": "https://example.com/main.jpg",
  "TemplatePath": "TEMPLATE",
  "Stock": {"shelf": 3}
})";

// Finds the name box by the object name Qt gives it in its own file dialog. A native dialog has no
// such child, which is why SetUp turns native dialogs off. A failed ASSERT leaves only this
// helper, not the test that called it.
void TypeFileName(QFileDialog& dialog, const QString& name) {
  auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(box, nullptr);
  box->setText(name);
}

class ListingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form1.Form2 = &form2;
    form1.OutputFolder = (folder / "out");
    std::filesystem::create_directory(form1.OutputFolder);
    // Must happen before any test opens a dialog, because TypeFileName and accept work on Qt's
    // widget version.
    for (const char* name : {"OpenDialog1", "OpenDialog2", "SaveDialog1"}) {
      Control<QFileDialog>(form1, name)->setOption(QFileDialog::DontUseNativeDialog);
    }
    form1.show();
    form1.activateWindow();
    // Press relies on this: focusWidget is null while no window of the program is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form1));
  }

  // Runs while the forms still exist, so a modal dialog that a test did not expect and left open
  // shows up here as a failure.
  void TearDown() override { EXPECT_EQ(QApplication::activeModalWidget(), nullptr); }

  // The lamp listing as a file, with its template beside it.
  std::filesystem::path LampFile() {
    const auto templateFile = folder.WriteFile(
        "t.html",
        "<html>\n<head><meta charset=\"utf-8\"><title>%name%</title></head>\n%body%\n%image%\n"
        "<p>%description%</p><p>%shipping% %condition% %email%</p>\n"
        "<img src=\"%picture%\"><img src=\"%picture%\"><a href=\"%auction%\">more</a>\n"
        "</body></html>\n");
    std::string text = kLampListing;
    // The search is case-sensitive, so it passes over the key "TemplatePath" and hits the value; 8
    // is the length of the placeholder.
    text.replace(text.find("TEMPLATE"), 8, templateFile.string());
    return folder.WriteFile("lamp.json", text);
  }

  // Ctrl+key where the seller types: the focused box, or the window itself.
  void Press(Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr ? focused : &form1, key, Qt::ControlModifier);
  }

  // Drops local files on a control as a file manager does.
  static void Drop(QWidget* control, const std::vector<std::filesystem::path>& files) {
    // Lives on the stack and is shared by both events. That works because sendEvent delivers at
    // once and returns only after the handler has run.
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& file : files) {
      urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
    }
    data.setUrls(urls);
    // Carries the address as plain text too, so a text box that handled the drop itself would have
    // something to insert. The tests can then tell whether the window or the box took the file.
    data.setText(urls.first().toString());
    const QPoint at = control->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control, &enter);
    // A real drag delivers the drop only after the enter was accepted. Sending events by hand
    // skips that rule, so it is checked here.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control, &drop);
    ASSERT_TRUE(drop.isAccepted());
  }

  void ExpectLampValues() {
    EXPECT_EQ(Control<QLineEdit>(form1, "Edit1")->text(), "Messinglampe – 1930");
    // The file holds \r\n in the description, but toPlainText gives each line break as \n.
    EXPECT_EQ(Control<QPlainTextEdit>(form1, "Memo2")->toPlainText(),
              "Grüner Schirm.\nVoll funktionsfähig.");
    EXPECT_EQ(Control<QLineEdit>(form1, "Edit2")->text(), "12,50 €");
    auto* links = Control<QComboBox>(form1, "ComboBox1");
    // Stops here on a wrong count, so that itemText(1) below is read only when a second link
    // exists.
    ASSERT_EQ(links->count(), 2);
    EXPECT_EQ(links->itemText(1), "https://example.com/2.jpg");
    // The links are filled in with none of them chosen.
    EXPECT_EQ(links->currentIndex(), -1);
    EXPECT_EQ(form1.BgColorCode, "#FFFFF0");
    EXPECT_EQ(form1.TextColorCode, "");
    EXPECT_EQ(form1.LinkColorCode, "#0000C0");
    EXPECT_EQ(Control<TColorSwatch>(form1, "Shape1")->Color(), QColor(0xFF, 0xFF, 0xF0));
    // An empty colour code is shown as white while TextColorCode itself stays empty; white is not
    // written back as a code.
    EXPECT_EQ(Control<TColorSwatch>(form1, "Shape2")->Color(), QColor(Qt::white));
    EXPECT_EQ(Control<TColorSwatch>(form1, "Shape3")->Color(), QColor(0x00, 0x00, 0xC0));
    EXPECT_TRUE(Control<QCheckBox>(form1, "CheckBox1")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(form1, "Edit6")->text(), "paper.gif");
    EXPECT_TRUE(Control<QCheckBox>(form1, "CheckBox2")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(form1, "Edit5")->text(),
              QString::fromStdString((folder / "t.html").string()));
  }

  // Members are destroyed in reverse order: form1 goes first, while the form2 it points to is
  // still alive, and the folder with their files goes last.
  TempFolder folder;
  TForm2 form2;
  TForm1 form1;
};

TEST_F(ListingWindowTest, CtrlOOpensAListingWithoutBuilding) {
  const auto file = LampFile();
  EXPECT_EQ(form1.windowTitle(), "Bidquill");
  // Set up before the key press, because the dialog opens while the key is being handled and the
  // handler has to be waiting for it.
  NextDialog<QFileDialog> open([&](QFileDialog& dialog) {
    dialog.setDirectory(QString::fromStdString(folder.path().string()));
    TypeFileName(dialog, "lamp.json");
    // QFileDialog makes accept protected, while QDialog has it public. The call is virtual, so the
    // file dialog's own accept still runs.
    static_cast<QDialog&>(dialog).accept();
  });
  Press(Qt::Key_O);
  ASSERT_TRUE(open.Answered());
  ExpectLampValues();
  EXPECT_EQ(form1.windowTitle(), "Bidquill - lamp.json");
  // Opening builds nothing.
  EXPECT_FALSE(form2.isVisible());
  EXPECT_TRUE(FolderEntries(form1.OutputFolder).empty());
}

TEST_F(ListingWindowTest, CtrlSAsksWhereOnlyTheFirstTime) {
  Control<QLineEdit>(form1, "Edit1")->setText("Clock");
  NextDialog<QFileDialog> save([&](QFileDialog& dialog) {
    dialog.setDirectory(QString::fromStdString(folder.path().string()));
    // Typed without an extension; the title and the file read below show that .json is added.
    TypeFileName(dialog, "clock");
    static_cast<QDialog&>(dialog).accept();
  });
  Press(Qt::Key_S);
  ASSERT_TRUE(save.Answered());
  EXPECT_EQ(form1.windowTitle(), "Bidquill - clock.json");
  EXPECT_EQ(bidquill::ReadListingFile(folder / "clock.json").listing.ItemName, "Clock");

  // No dialog the second time (one would be left open and fail the test). The offscreen platform
  // gives the window back its activation only when asked.
  form1.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form1));
  Control<QLineEdit>(form1, "Edit1")->setText("Clock, oak");
  Press(Qt::Key_S);
  EXPECT_EQ(bidquill::ReadListingFile(folder / "clock.json").listing.ItemName, "Clock, oak");
  // The listing and the output folder from SetUp are all there is: saving twice leaves no
  // temporary or backup file behind.
  EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"clock.json", "out"}));
}

TEST_F(ListingWindowTest, SavingAnOpenListingKeepsTheFieldsThisProgramDoesNotKnow) {
  form1.OpenListingFile(QString::fromStdString(LampFile().string()));
  Control<QLineEdit>(form1, "Edit1")->setText("Changed");
  Press(Qt::Key_S);
  const bidquill::ListingEntry saved = bidquill::ReadListingFile(folder / "lamp.json");
  EXPECT_EQ(saved.listing.ItemName, "Changed");
  // The box shows this text with \n alone, yet the untouched description is saved with its
  // original \r\n.
  EXPECT_EQ(saved.listing.Description, "Grüner Schirm.\r\nVoll funktionsfähig.");
  EXPECT_EQ(saved.listing.PictureLinks.size(), 2u);
  EXPECT_EQ(saved.listing.BgColorCode, "#FFFFF0");
  EXPECT_EQ(saved.listing.TextColorCode, "");
  // Unknown fields keep their order from the file, SKU before Stock, though known fields stand
  // between them.
  ASSERT_EQ(saved.otherFields.size(), 2u);
  EXPECT_EQ(saved.otherFields[0].first, "SKU");
  EXPECT_EQ(saved.otherFields[1].first, "Stock");
}

TEST_F(ListingWindowTest, DamagedFileChangesNothingAndSaysWhere) {
  Control<QLineEdit>(form1, "Edit1")->setText("typed");
  // The third line is "}}": its first brace closes the object and the second, at column 2, is the
  // surplus text the message reports.
  const auto broken =
      folder.WriteFile("broken.json", "{\"Version\": 1,\n  \"ItemName\": \"x\"\n}}");
  NextMessage message;
  Drop(Control<QLineEdit>(form1, "Edit2"), {broken});
  ASSERT_TRUE(message.Answered());
  EXPECT_EQ(message.Shown().caption, "Bidquill");
  EXPECT_EQ(message.Shown().text,
            "The listing file \"" + QString::fromStdString(broken.string()) +
                "\" cannot be read: line 3, column 2: unexpected text after the end of the JSON "
                "value.");
  // ItemName "x" comes before the error in the file, so an unchanged box shows that nothing is
  // filled in until the whole file has been read.
  EXPECT_EQ(Control<QLineEdit>(form1, "Edit1")->text(), "typed");
  EXPECT_EQ(Control<QLineEdit>(form1, "Edit2")->text(), "");
  EXPECT_EQ(form1.windowTitle(), "Bidquill");
}

TEST_F(ListingWindowTest, DroppedListingOpensAndDroppedTemplateSetsThePath) {
  const auto file = LampFile();
  // A QPlainTextEdit receives its drag and drop events through the viewport, not through the outer
  // widget.
  Drop(Control<QPlainTextEdit>(form1, "Memo2")->viewport(), {file});
  ExpectLampValues();
  EXPECT_EQ(form1.windowTitle(), "Bidquill - lamp.json");
  // The description box took nothing of the drop as text.
  EXPECT_EQ(Control<QPlainTextEdit>(form1, "Memo2")->toPlainText(),
            "Grüner Schirm.\nVoll funktionsfähig.");

  const auto other = folder.WriteFile("other template.htm", "%name%");
  Drop(Control<QLineEdit>(form1, "Edit1"), {other});
  EXPECT_EQ(Control<QLineEdit>(form1, "Edit5")->text(),
            QDir::toNativeSeparators(QString::fromStdString(other.string())));
  // The template was dropped on this very box, which must not take the path as text.
  EXPECT_EQ(Control<QLineEdit>(form1, "Edit1")->text(), "Messinglampe – 1930");
  EXPECT_EQ(form1.windowTitle(), "Bidquill - lamp.json");
}

// `bidquill lamp.json`: the program starts with the listing filled in; other arguments are left
// to others.
TEST_F(ListingWindowTest, StartArgumentOpensTheListing) {
  const auto file = LampFile();
  // The first argument is no listing and is passed over without a message; the second one is
  // opened.
  form1.OpenStartArguments(
      {QStringLiteral("template.html"), QString::fromStdString(file.string())});
  ExpectLampValues();
  EXPECT_EQ(form1.windowTitle(), "Bidquill - lamp.json");
  EXPECT_FALSE(form2.isVisible());

  TForm1 other;
  NextMessage message;
  other.OpenStartArguments({QString::fromStdString((folder / "missing.json").string())});
  ASSERT_TRUE(message.Answered());
  EXPECT_TRUE(message.Shown().text.startsWith("Cannot open file \""))
      << message.Shown().text.toStdString();
  EXPECT_EQ(other.windowTitle(), "Bidquill");
}

// `bidquill build --listing` gives the page "Build Page" saves for the same listing file.
TEST_F(ListingWindowTest, BuildCommandGivesTheWindowsBytes) {
  const auto file = LampFile();
  form1.OpenListingFile(QString::fromStdString(file.string()));
  QTest::mouseClick(Control<TCHButton>(form1, "CHButton1"), Qt::LeftButton);
  // The page is read only after the build has ended, since the click alone does not promise a
  // finished file.
  ASSERT_TRUE(BuildEnded(form1));
  const std::string windowPage = ReadBytes(form1.OutputFolder / "lotvane.html");
  // Without this, two empty results would compare equal at the end and the test would pass for
  // nothing.
  ASSERT_FALSE(windowPage.empty());

  bidquill::BuildConsole console;
  // Temporary files catch what the command prints, and closing them below also deletes them.
  console.out = std::tmpfile();
  console.err = std::tmpfile();
  // UTF-8, the charset the lamp template declares, is the one encoding name this console knows.
  console.isKnown = [](const std::string& name) { return name == "UTF-8"; };
  const auto page = folder / "page.html";
  // The lamp's page has a warning only (an empty text colour): status 0, and the page is written.
  EXPECT_EQ(bidquill::RunBuildCommand({"--listing", file.string(), "-o", page.string()}, console),
            bidquill::kBuildClean);
  std::fclose(console.out);
  std::fclose(console.err);
  // Compares raw bytes, so a difference in encoding or line breaks counts as well.
  EXPECT_EQ(ReadBytes(page), windowPage);
}

}  // namespace
