/*
 * Drives the main window with mouse and key events and checks its layout, its dialogs and the page
 * it builds. The fixture creates both windows and a temporary output folder for each test, finds
 * controls by object name and links the main window to the source window. Page tests fill the
 * boxes, press "Build Page", wait for the build to end, and then compare the saved bytes and the
 * source window with the expected text. Dialogs open inside the click that asks for them, so a
 * NextDialog or NextMessage has to be declared before that click.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "support/build_ended.h"
#include "support/control.h"
#include "support/next_dialog.h"
#include "support/next_message.h"
#include "support/temp_folder.h"
#include "ui/controls/CHButton.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/PageControl.h"
#include "ui/controls/SourceView.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

namespace {

using bidquill::testing::BuildEnded;
using bidquill::testing::Control;
using bidquill::testing::NextDialog;
using bidquill::testing::NextMessage;
using bidquill::testing::ReadBytes;
using bidquill::testing::TempFolder;

class Form1Test : public ::testing::Test {
 protected:
  // Runs after the members are built, so the control pointers below are already set here. Both the
  // link to the source window and the output folder must be in place before a build: the tests
  // read lotvane.html from that folder and the shown text from form2.
  void SetUp() override {
    form1.Form2 = &form2;
    form1.OutputFolder = folder.path();
    // Qt's own dialogs, so that the test can answer them on any platform.
    Control<QColorDialog>(form1, "ColorDialog1")->setOption(QColorDialog::DontUseNativeDialog);
    Control<QFileDialog>(form1, "OpenDialog1")->setOption(QFileDialog::DontUseNativeDialog);
    form1.show();
  }

  // A dialog left open would keep blocking input to the other windows, so this blames the test
  // that left it and not a later one.
  void TearDown() override { EXPECT_EQ(QApplication::activeModalWidget(), nullptr); }

  // The event goes to the control itself, at its centre, whether or not its page is shown. AddLink
  // relies on this: it presses a button of the second page while the window still shows the first.
  void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

  // Clicks "Build Page" and lets the build run to its end.
  void BuildPage() {
    // The build may still be running when the click returns, so the page and the source window can
    // be read only after BuildEnded. A failed ASSERT leaves just this helper; the calling test
    // goes on.
    Click(buildPage);
    ASSERT_TRUE(BuildEnded(form1));
  }

  // Goes through the window's own box and button, not straight into the combo box, so the rules of
  // "Add" apply: an empty link adds no entry.
  void AddLink(const QString& link) {
    linkBox->setText(link);
    Click(addLink);
  }

  // Reads the list entries in order, duplicates included. Text typed into the combo box's edit
  // part is not among them, which lets tests tell an entry from mere text.
  QStringList Links() const {
    QStringList entries;
    for (int i = 0; i < links->count(); ++i) {
      entries << links->itemText(i);
    }
    return entries;
  }

  // The order of these members matters. The pointers below are initialised by looking into form1
  // and form2, so both forms must be declared first. Destruction runs backwards: form1 goes before
  // the form2 it points to, and the folder goes last.
  TempFolder folder;
  TForm2 form2;
  TForm1 form1;
  // The controls most tests use.
  TPageControl* const pageControl = Control<TPageControl>(form1, "PageControl1");
  TCHButton* const buildPage = Control<TCHButton>(form1, "CHButton1");
  QLineEdit* const templateBox = Control<QLineEdit>(form1, "Edit5");
  QComboBox* const links = Control<QComboBox>(form1, "ComboBox1");
  QLineEdit* const linkBox = Control<QLineEdit>(form1, "Edit7");
  QToolButton* const addLink = Control<QToolButton>(form1, "SpeedButton3");
  TSourceView* const sourceText = Control<TSourceView>(form2, "Memo1");
};

// QAbstractButton covers the check boxes and tool buttons; TCHButton keeps its text in Caption()
// and needs a branch of its own. Edit boxes, bevels, swatches and group boxes fall through to an
// empty string, which is what their rows in the layout table expect.
QString CaptionOf(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control)) {
    return label->text();
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    return button->text();
  }
  if (auto* button = qobject_cast<TCHButton*>(control)) {
    return button->Caption();
  }
  return {};
}

// The fixture has touched no box, so this is the state a seller first meets. The minimum size
// equals the window size, so the window cannot be made smaller.
TEST_F(Form1Test, WindowOpensOnSettingsWithEverythingEmpty) {
  EXPECT_EQ(form1.windowTitle(), "Bidquill");
  EXPECT_EQ(form1.size(), QSize(401, 371));
  EXPECT_EQ(form1.minimumSize(), QSize(401, 371));
  EXPECT_TRUE(form1.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(form1.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form1.windowFlags() & Qt::WindowSystemMenuHint);

  EXPECT_EQ(pageControl->currentWidget(), Control<QWidget>(form1, "TabSheet1"));
  ASSERT_EQ(pageControl->count(), 2);
  EXPECT_EQ(pageControl->tabText(0), "Settings");
  EXPECT_EQ(pageControl->tabText(1), "Settings 2");
  EXPECT_EQ(pageControl->tabBar()->tabRect(0).width(), 188);
  EXPECT_EQ(pageControl->tabBar()->tabRect(1).width(), 188);

  for (const char* edit :
       {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9"}) {
    EXPECT_TRUE(Control<QLineEdit>(form1, edit)->text().isEmpty()) << edit;
  }
  EXPECT_TRUE(Control<QPlainTextEdit>(form1, "Memo2")->toPlainText().isEmpty());
  EXPECT_EQ(links->count(), 0);
  for (const char* checkBox : {"CheckBox1", "CheckBox2"}) {
    EXPECT_FALSE(Control<QCheckBox>(form1, checkBox)->isChecked()) << checkBox;
  }
  for (const char* swatch : {"Shape1", "Shape2", "Shape3"}) {
    EXPECT_EQ(Control<TColorSwatch>(form1, swatch)->Color(), QColor(Qt::white)) << swatch;
  }
  // The swatches are white but the codes are still empty, not "#FFFFFF". A colour nobody has
  // picked therefore reaches the page as an empty attribute, as the build test below shows for the
  // background and link colours.
  EXPECT_EQ(form1.BgColorCode, "");
  EXPECT_EQ(form1.TextColorCode, "");
  EXPECT_EQ(form1.LinkColorCode, "");
}

TEST_F(Form1Test, MaximisingEnlargesTheWindowWithControlsInPlaceAndNoOtherSizeSticks) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
  // Taken before maximising, to show later that the extra room moves and stretches neither
  // control.
  const QRect buildPagePlace = buildPage->geometry();
  const QRect pagesPlace = pageControl->geometry();
  // Window managers offer maximising only to a window whose largest size exceeds its smallest.
  EXPECT_GT(form1.maximumWidth(), 401);
  EXPECT_GT(form1.maximumHeight(), 371);

  form1.showMaximized();
  // The window system may apply the new state later, so the test polls for it instead of reading
  // the size straight after the call.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return form1.isMaximized() && form1.width() > 401 && form1.height() > 371; }));
  QTest::qWait(50);  // room for any size change that would follow
  EXPECT_GT(form1.width(), 401);
  EXPECT_GT(form1.height(), 371);
  EXPECT_EQ(buildPage->geometry(), buildPagePlace);
  EXPECT_EQ(pageControl->geometry(), pagesPlace);

  // Used as a condition to wait on, because the window may return to its own size only once
  // further events have been handled.
  const auto ownSize = [&] { return form1.size() == QSize(401, 371); };
  form1.showNormal();
  EXPECT_TRUE(QTest::qWaitFor(ownSize));
  // Any other size, from a dragged border or another program's request, is put back.
  for (const QSize size : {QSize(600, 500), QSize(401, 600), QSize(500, 371)}) {
    // The three sizes change both sides, the height alone and the width alone, so a window that
    // guards just one side fails.
    form1.resize(size);
    EXPECT_TRUE(QTest::qWaitFor(ownSize)) << size.width() << " x " << size.height();
  }
}

TEST_F(Form1Test, PagesSitInsideThePageControlBelowTheTabsAndTheirBoxesFillThem) {
  const struct {
    const char* page;
    const char* box;
  } pages[] = {{"TabSheet1", "GroupBox1"}, {"TabSheet2", "GroupBox2"}};
  for (const auto& [pageName, boxName] : pages) {
    SCOPED_TRACE(pageName);
    auto* page = Control<QWidget>(form1, pageName);
    pageControl->setCurrentWidget(page);
    QApplication::sendPostedEvents();  // the page control lays out the page it now shows
    // The page control is 401 x 329. A page at (4, 28) of 393 x 297 leaves 4 pixels at the left,
    // right and bottom (4 + 393 + 4 = 401, 28 + 297 + 4 = 329) and 28 rows above it for the tabs.
    EXPECT_EQ(QRect(page->mapTo(pageControl, QPoint(0, 0)), page->size()), QRect(4, 28, 393, 297));
    EXPECT_EQ(Control<QGroupBox>(form1, boxName)->geometry(), page->rect());
  }
  // QRect::bottom() is the last row inside the rectangle, so the tabs may reach row 27 at most and
  // cannot overlap a page that starts at row 28.
  EXPECT_LT(pageControl->tabBar()->geometry().bottom(), 28);
}

// Where a control's caption needs more room in the running font than the layout gave it, the
// control keeps its place and grows to the caption: to the right, or for the centred two-line
// caption equally to both sides.
enum class Fit { Exact, Grows, GrowsAboutCentre };

// One row of the layout table. The geometry is relative to the named parent, and kind is a class
// name for QObject::inherits(), so a base class will do: PageControl1 is listed as a QTabWidget.
struct Placement {
  const char* name;
  const char* kind;
  const char* parent;
  QRect geometry;
  const char* caption;
  Fit fit;
};

TEST_F(Form1Test, ControlsSitWhereTheLayoutPutsThem) {
  const Placement table[] = {
      {"PageControl1", "QTabWidget", "Form1", {0, 0, 401, 329}, "", Fit::Exact},
      {"CHButton1", "TCHButton", "Form1", {80, 336, 99, 25}, "Build Page", Fit::Exact},
      {"CHButton2", "TCHButton", "Form1", {216, 336, 97, 25}, "Exit", Fit::Exact},
      {"GroupBox1", "QGroupBox", "TabSheet1", {0, 0, 393, 297}, "", Fit::Exact},
      {"GroupBox2", "QGroupBox", "TabSheet2", {0, 0, 393, 297}, "", Fit::Exact},
      // Page "Settings".
      {"Label1", "QLabel", "GroupBox1", {8, 28, 66, 13}, "Name of Item:", Fit::Grows},
      {"Edit1", "QLineEdit", "GroupBox1", {88, 24, 209, 21}, "", Fit::Exact},
      {"Label2", "QLabel", "GroupBox1", {8, 56, 56, 13}, "Description:", Fit::Grows},
      {"Memo2", "QPlainTextEdit", "GroupBox1", {88, 56, 297, 81}, "", Fit::Exact},
      {"Label3", "QLabel", "GroupBox1", {8, 156, 44, 13}, "Shipping:", Fit::Grows},
      {"Edit2", "QLineEdit", "GroupBox1", {88, 152, 209, 21}, "", Fit::Exact},
      {"Label5", "QLabel", "GroupBox1", {8, 188, 47, 13}, "Condition:", Fit::Grows},
      {"Edit3", "QLineEdit", "GroupBox1", {88, 184, 209, 21}, "", Fit::Exact},
      {"Label4", "QLabel", "GroupBox1", {8, 220, 73, 13}, "E-Mail Address:", Fit::Grows},
      {"Edit4", "QLineEdit", "GroupBox1", {88, 216, 209, 21}, "", Fit::Exact},
      // Page "Settings 2".
      {"CheckBox2",
       "QCheckBox",
       "GroupBox2",
       {8, 8, 137, 17},
       "Image to show on page:",
       Fit::Grows},
      {"Edit9", "QLineEdit", "GroupBox2", {16, 26, 361, 21}, "", Fit::Exact},
      {"Label7", "QLabel", "GroupBox2", {8, 56, 106, 13}, "Links of other images :", Fit::Grows},
      {"ComboBox1", "QComboBox", "GroupBox2", {8, 72, 289, 21}, "", Fit::Exact},
      {"SpeedButton4", "QToolButton", "GroupBox2", {312, 72, 73, 22}, "Delete", Fit::Exact},
      {"Edit7", "QLineEdit", "GroupBox2", {8, 96, 289, 21}, "", Fit::Exact},
      {"SpeedButton3", "QToolButton", "GroupBox2", {312, 96, 73, 22}, "Add", Fit::Exact},
      {"Bevel2", "TBevel", "GroupBox2", {304, 72, 9, 46}, "", Fit::Exact},
      {"Label8", "QLabel", "GroupBox2", {8, 120, 104, 13}, "URL of other auctions", Fit::Grows},
      {"Edit8", "QLineEdit", "GroupBox2", {8, 136, 377, 21}, "", Fit::Exact},
      {"Bevel1", "TBevel", "GroupBox2", {8, 162, 377, 10}, "", Fit::Exact},
      {"Label17",
       "QLabel",
       "GroupBox2",
       {8, 168, 61, 26},
       "Background Color",
       Fit::GrowsAboutCentre},
      {"Shape1", "TColorSwatch", "GroupBox2", {72, 176, 49, 17}, "", Fit::Exact},
      {"Label10", "QLabel", "GroupBox2", {136, 176, 48, 13}, "Text Color", Fit::Grows},
      {"Shape2", "TColorSwatch", "GroupBox2", {192, 176, 49, 17}, "", Fit::Exact},
      {"Label11", "QLabel", "GroupBox2", {264, 176, 47, 13}, "Link Color", Fit::Grows},
      {"Shape3", "TColorSwatch", "GroupBox2", {320, 176, 49, 17}, "", Fit::Exact},
      {"CheckBox1",
       "QCheckBox",
       "GroupBox2",
       {8, 206, 137, 17},
       "Use background image?",
       Fit::Grows},
      {"Edit6", "QLineEdit", "GroupBox2", {16, 224, 369, 21}, "", Fit::Exact},
      {"Label6", "QLabel", "GroupBox2", {8, 248, 84, 13}, "Path to Template:", Fit::Grows},
      {"Edit5", "QLineEdit", "GroupBox2", {16, 264, 297, 21}, "", Fit::Exact},
      {"SpeedButton1", "QToolButton", "GroupBox2", {320, 264, 65, 22}, "Browse", Fit::Exact},
  };
  for (const Placement& row : table) {
    SCOPED_TRACE(row.name);
    auto* control = Control<QWidget>(form1, row.name);
    EXPECT_TRUE(control->inherits(row.kind));
    EXPECT_EQ(control->parentWidget()->objectName(), row.parent);
    EXPECT_EQ(CaptionOf(control), row.caption);

    const QRect actual = control->geometry();
    // A caption wrapped onto lines needs only the width of its longest word.
    int needed = control->sizeHint().width();
    // The size hint does not give the width of the longest word, so that is measured here. For
    // "Background Color" it is the wider of the two words, compared with the 61 pixels the layout
    // gives Label17.
    if (row.fit == Fit::GrowsAboutCentre) {
      needed = 0;
      for (const QString& word : QString::fromLatin1(row.caption).split(u' ')) {
        needed = std::max(needed, control->fontMetrics().horizontalAdvance(word));
      }
    }
    // Exact rows must match whatever their size hint says. The others must match too if the
    // caption fits: Label1 keeps its 66 pixels while its text needs 66 or fewer, but at 72 the
    // expected rectangle becomes (8, 28, 72, 13).
    if (row.fit == Fit::Exact || needed <= row.geometry.width()) {
      EXPECT_EQ(actual, row.geometry);
    } else if (row.fit == Fit::Grows) {
      EXPECT_EQ(actual, QRect(row.geometry.topLeft(), QSize(needed, row.geometry.height())));
    } else {
      EXPECT_EQ(actual.top(), row.geometry.top());
      EXPECT_EQ(actual.height(), row.geometry.height());
      // One pixel of tolerance, because an odd number of extra pixels cannot be split equally and
      // QRect::center() rounds. At 61 wide from x = 8 the centre is 38; at 70 wide it is 37 or 38,
      // depending on which side gets the odd pixel.
      EXPECT_NEAR(actual.center().x(), row.geometry.center().x(), 1);
      EXPECT_GT(actual.width(), row.geometry.width());
    }
  }
  // Labels name the boxes they stand beside.
  const struct {
    const char* label;
    const char* box;
  } buddies[] = {
      {"Label1", "Edit1"}, {"Label2", "Memo2"}, {"Label7", "ComboBox1"}, {"Label6", "Edit5"}};
  for (const auto& [label, box] : buddies) {
    EXPECT_EQ(Control<QLabel>(form1, label)->buddy(), Control<QWidget>(form1, box)) << label;
  }
}

// The control a focused widget belongs to (a combo box's text part belongs to the combo box).
QString NamedControl(QWidget* widget) {
  static const QStringList names = {"PageControl1", "Edit1",     "Memo2",     "Edit2",
                                    "Edit3",        "Edit4",     "Edit5",     "Edit6",
                                    "CheckBox1",    "ComboBox1", "Edit7",     "Edit8",
                                    "CheckBox2",    "Edit9",     "CHButton1", "CHButton2"};
  // Climbs from the focused widget to the nearest listed name, since the focus often sits in an
  // inner part, such as the tab bar of PageControl1. No focus, or a widget under no listed
  // control, gives "(none)", so the comparison fails with a readable list.
  for (; widget != nullptr; widget = widget->parentWidget()) {
    if (names.contains(widget->objectName())) {
      return widget->objectName();
    }
  }
  return "(none)";
}

TEST_F(Form1Test, TabKeyVisitsTheShownPageInTabOrderThenTheButtons) {
  // Without an active window QApplication::focusWidget() is null, and there would be nothing to
  // send the Tab keys to.
  form1.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form1));
  const struct {
    const char* page;
    QStringList order;
  } cases[] = {
      {"TabSheet1",
       {"Edit1", "Memo2", "Edit2", "Edit3", "Edit4", "CHButton1", "CHButton2", "PageControl1"}},
      {"TabSheet2",
       {"Edit5", "Edit6", "CheckBox1", "ComboBox1", "Edit7", "Edit8", "CheckBox2", "Edit9",
        "CHButton1", "CHButton2", "PageControl1"}},
  };
  for (const auto& [page, order] : cases) {
    pageControl->setCurrentWidget(Control<QWidget>(form1, page));
    // Starting on the page control makes the first Tab enter the page. Both lists end with
    // PageControl1, so the last press has to close the circle: 8 presses for the first page, 11
    // for the second.
    pageControl->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < order.size(); ++i) {
      // Each key goes to the widget that has the focus by then. Memo2 must pass Tab on: if it took
      // the key as text, it would appear twice in the visited list.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << NamedControl(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, order);
  }
}

TEST_F(Form1Test, AddAppendsTheLinkAsTypedAndAlwaysEmptiesTheBox) {
  // Set before the first link is added, so that the end of the test can show that four additions
  // left this text alone.
  links->setEditText("typed, not a link");
  AddLink("");
  EXPECT_TRUE(Links().isEmpty());
  for (const QString link : {"a.jpg", "a.jpg", " spaced link "}) {
    AddLink(link);
    EXPECT_TRUE(linkBox->text().isEmpty());
  }
  // Enter in the box does what "Add" does.
  QTest::keyClicks(linkBox, "typed.jpg");
  // Return adds "typed.jpg" and empties the box. The keypad Enter that follows meets an empty box
  // and adds nothing, so the link appears once in the final list.
  QTest::keyClick(linkBox, Qt::Key_Return);
  EXPECT_TRUE(linkBox->text().isEmpty());
  QTest::keyClick(linkBox, Qt::Key_Enter);
  EXPECT_EQ(Links(), QStringList({"a.jpg", "a.jpg", " spaced link ", "typed.jpg"}));
  // Adding chooses no entry, so the text part still shows what the seller typed there.
  EXPECT_EQ(links->currentIndex(), -1);
  EXPECT_EQ(links->currentText(), "typed, not a link");
}

TEST_F(Form1Test, DeleteRemovesOnlyTheEntryTheComboBoxShowsAsChosen) {
  auto* deleteLink = Control<QToolButton>(form1, "SpeedButton4");
  for (const QString link : {"a", "b", "c"}) {
    AddLink(link);
  }
  // A plain QComboBox makes the first entry added to an empty list its current one. Here nothing
  // may be chosen after adding, or this click would remove "a".
  Click(deleteLink);
  EXPECT_EQ(Links(), QStringList({"a", "b", "c"})) << "nothing chosen yet";

  links->setCurrentIndex(1);
  Click(deleteLink);
  EXPECT_EQ(Links(), QStringList({"a", "c"}));
  // The index and the text are both checked: a leftover "b" in the text part would look like a
  // chosen entry though the list no longer holds it.
  EXPECT_EQ(links->currentIndex(), -1);
  EXPECT_EQ(links->currentText(), "");
  Click(deleteLink);
  EXPECT_EQ(Links(), QStringList({"a", "c"})) << "no neighbour takes the removed entry's place";

  // Once the seller edits the text part it no longer stands for the chosen entry.
  links->setCurrentIndex(0);
  // Editing the text part does not by itself change the combo box's current index, which stays at
  // 0 here. Delete therefore cannot go by the index alone; the text "ax" no longer matches the
  // entry "a".
  QTest::keyClicks(links->lineEdit(), "x");
  EXPECT_EQ(links->currentText(), "ax");
  Click(deleteLink);
  EXPECT_EQ(Links(), QStringList({"a", "c"}));

  // Text typed into the combo box never becomes an entry.
  QTest::keyClick(links->lineEdit(), Qt::Key_Return);
  // By default an editable QComboBox appends the typed text when Return is pressed, which would
  // add "ax" as a third entry.
  EXPECT_EQ(Links(), QStringList({"a", "c"}));
}

TEST(ColorSwatchTest, PaintsItsColourInsideAOnePixelBlackOutline) {
  TColorSwatch swatch;
  // The size the swatches have in the window. The last column is 48 and the last row 16, so the
  // outline lies on 0, 48 and 16 and the fill spans 1 to 47 by 1 to 15.
  swatch.resize(49, 17);
  const QImage white = swatch.grab().toImage();
  swatch.SetColor(QColor(32, 64, 128));
  const QImage filled = swatch.grab().toImage();
  for (const QPoint edge : {QPoint(0, 0), QPoint(48, 0), QPoint(0, 16), QPoint(48, 16),
                            QPoint(24, 0), QPoint(24, 16), QPoint(0, 8), QPoint(48, 8)}) {
    EXPECT_EQ(filled.pixelColor(edge), QColor(Qt::black));
  }
  for (const QPoint inside : {QPoint(1, 1), QPoint(47, 15), QPoint(24, 8)}) {
    EXPECT_EQ(white.pixelColor(inside), QColor(Qt::white));
    EXPECT_EQ(filled.pixelColor(inside), QColor(32, 64, 128));
  }
}

TEST_F(Form1Test, SwatchDialogSetsTheCodeFromTheSwatchColourItEndsWith) {
  // The rows run in order on one window and build on each other: the last one cancels on Shape1
  // and expects the colour that the first one confirmed there. The mouse buttons vary because each
  // of them must open the dialog.
  struct Press {
    const char* swatch;
    std::string* code;
    Qt::MouseButton button;
    QColor shownWhenClosed;  // what the dialog shows when the seller closes it
    bool confirm;
    QColor swatchAfter;
    std::string codeAfter;
  };
  const Press presses[] = {
      {"Shape1", &form1.BgColorCode, Qt::LeftButton, QColor(32, 64, 128), true, QColor(32, 64, 128),
       "#204080"},
      // Cancelled on a never used swatch: white, not what the dialog showed.
      {"Shape2", &form1.TextColorCode, Qt::RightButton, QColor(Qt::green), false, QColor(Qt::white),
       "#FFFFFF"},
      {"Shape3", &form1.LinkColorCode, Qt::MiddleButton, QColor(255, 0, 0), true, QColor(255, 0, 0),
       "#FF0000"},
      // Cancelled after a confirmed colour: the swatch keeps that colour and its code.
      {"Shape1", &form1.BgColorCode, Qt::LeftButton, QColor(Qt::blue), false, QColor(32, 64, 128),
       "#204080"},
  };
  for (const Press& press : presses) {
    SCOPED_TRACE(press.swatch);
    auto* swatch = Control<TColorSwatch>(form1, press.swatch);
    // The dialog must open on the colour the swatch holds now: white for an unused swatch, and
    // (32, 64, 128) when Shape1 is pressed again.
    const QColor before = swatch->Color();
    QColor opensWith;
    NextDialog<QColorDialog> answer([&](QColorDialog& dialog) {
      opensWith = dialog.currentColor();
      dialog.setCurrentColor(press.shownWhenClosed);
      press.confirm ? dialog.accept() : dialog.reject();
    });
    QTest::mousePress(swatch, press.button);
    QTest::mouseRelease(swatch, press.button);
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(opensWith, before);
    EXPECT_EQ(swatch->Color(), press.swatchAfter);
    // The code is written after a cancel too. Shape2 goes from an empty code to "#FFFFFF" though
    // its colour stays white. For Shape1, 32, 64 and 128 are 20, 40 and 80 in hexadecimal, hence
    // "#204080".
    EXPECT_EQ(*press.code, press.codeAfter);
  }
  // Checked again after all the presses, to show that no swatch wrote into another one's code.
  EXPECT_EQ(form1.BgColorCode, "#204080");
  EXPECT_EQ(form1.TextColorCode, "#FFFFFF");
  EXPECT_EQ(form1.LinkColorCode, "#FF0000");
}

void TypeFileName(QFileDialog& dialog, const QString& name) {
  // This is the object name of the edit box in Qt's own file dialog. A native dialog has no such
  // child, which is one reason why SetUp turns native dialogs off.
  auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(box, nullptr);
  box->setText(name);
}

TEST_F(Form1Test, BrowsePutsTheConfirmedFullPathIntoTheTemplateBox) {
  const QString folderPath = QString::fromStdString(folder.path().string());
  NextDialog<QFileDialog> confirm([&](QFileDialog& dialog) {
    // A file that does not exist yet is accepted too.
    dialog.setDirectory(folderPath);
    TypeFileName(dialog, "not yet written.html");
    // QFileDialog declares accept() protected while QDialog has it public. The cast makes the call
    // compile, and since the function is virtual, the file dialog's own version still runs.
    static_cast<QDialog&>(dialog).accept();
  });
  auto* browse = Control<QToolButton>(form1, "SpeedButton1");
  Click(browse);
  ASSERT_TRUE(confirm.Answered());
  EXPECT_EQ(templateBox->text(),
            QDir::toNativeSeparators(QDir(folderPath).absoluteFilePath("not yet written.html")));

  // A path typed by hand must survive a cancelled dialog, even one in which another name had been
  // entered.
  templateBox->setText("typed by hand.html");
  NextDialog<QFileDialog> cancel([&](QFileDialog& dialog) {
    TypeFileName(dialog, "other.html");
    dialog.reject();
  });
  Click(browse);
  ASSERT_TRUE(cancel.Answered());
  EXPECT_EQ(templateBox->text(), "typed by hand.html");
}

// A name typed into the dialog brings up the list of names that complete it; Enter chooses the
// file and closes the dialog, and the list must close with it, or it would stay over the main
// window and take the next click.
TEST_F(Form1Test, ChoosingAFileByTypingItsNameLeavesNoListBehind) {
  const QString folderPath = QString::fromStdString(folder.path().string());
  // Both names start with "listing", so two completions remain until ".html" is typed and the list
  // has a reason to stay open.
  folder.WriteFile("listing.html", "x");
  folder.WriteFile("listing2.html", "x");
  // Recorded here and asserted after the click, so that a list that failed to appear stops the
  // test itself; an ASSERT inside the lambda would leave only the lambda.
  bool listShown = false;
  NextDialog<QFileDialog> confirm([&](QFileDialog& dialog) {
    dialog.setDirectory(folderPath);
    auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
    box->setFocus();
    QTest::keyClicks(box, "l");
    // The dialog reads the folder on a thread of its own; the list comes up with the next keys.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->completer()->completionCount() == 2; }));
    QTest::keyClicks(box, "isting");
    listShown = QTest::qWaitFor([&] { return box->completer()->popup()->isVisible(); });
    // Sent to whichever widget holds the focus, as real typing would be, because the open list may
    // have changed where the keys go.
    QTest::keyClicks(QApplication::focusWidget(), ".html");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  Click(Control<QToolButton>(form1, "SpeedButton1"));
  ASSERT_TRUE(confirm.Answered());
  ASSERT_TRUE(listShown);
  EXPECT_EQ(templateBox->text(),
            QDir::toNativeSeparators(QDir(folderPath).absoluteFilePath("listing.html")));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // A list can stay visible without being the active popup, so the visible top-level windows are
  // checked as well. The source window is one of them, but it is still hidden because nothing has
  // been built.
  for (const QWidget* window : QApplication::topLevelWidgets()) {
    EXPECT_TRUE(window == &form1 || !window->isVisible()) << window->metaObject()->className();
  }
}

TEST_F(Form1Test, BuildPageShowsAndSavesThePageOfWhatTheWindowHolds) {
  const auto templateFile =
      folder.WriteFile("template.html",
                       "<title>%name%</title>\n%body%%image%\n<pre>%description%</pre>\n"
                       "%shipping%|%condition%|<a href=\"mailto:%email%\">%email%</a>\n"
                       "<img src=\"%picture%\"><img src=\"%picture%\"><img src=\"%picture%\">\n"
                       "<a href=\"%auction%\">more</a>");
  const auto setText = [&](const char* edit, const QString& text) {
    Control<QLineEdit>(form1, edit)->setText(text);
  };
  // The literal is split after \x9f because a hexadecimal escape takes in all hex digits that
  // follow, and the "e" of "ere" is one. The expected text below is split for the same reason.
  setText("Edit1", QString::fromUtf8("Gr\xc3\xb6\xc3\x9f"
                                     "ere Lampe"));
  auto* description = Control<QPlainTextEdit>(form1, "Memo2");
  QTest::keyClicks(description, "one");
  QTest::keyClick(description, Qt::Key_Return);
  QTest::keyClicks(description, "two");
  // Shift+Return makes a line break inside the paragraph, where Return starts a new one. Both must
  // come out as the same line ending in the page.
  QTest::keyClick(description, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(description, "three <b>&");
  setText("Edit2", "Post");
  setText("Edit3", "Used");
  setText("Edit4", "me@example.com");
  AddLink("a.jpg");
  AddLink("b.jpg");
  // Text in the combo box is not a link. The template asks for three pictures and two links were
  // added, so the third picture must come out empty and not as "typed.jpg".
  links->setEditText("typed.jpg");
  setText("Edit8", "http://example.com/other");
  Control<QCheckBox>(form1, "CheckBox1")->setChecked(true);
  setText("Edit6", "bg.png");
  // CheckBox2 stays unticked, so this name must not reach the page and %image% gives nothing.
  // CheckBox1 is ticked, which is why "bg.png" does appear.
  setText("Edit9", "not shown.png");
  form1.TextColorCode = "#102030";
  templateBox->setText(QString::fromStdString(templateFile.string()));

  BuildPage();

  // The template was written with bare line feeds, but the page has CR LF throughout, in the typed
  // description too. The "<b>&" of the description goes in as typed, without escaping.
  const std::string expected =
      "<title>Gr\xc3\xb6\xc3\x9f"
      "ere Lampe</title>\r\n"
      "<body background=\"bg.png\" bgcolor=\"\" text=\"#102030\" link=\"\">\r\n"
      "<pre>one\r\ntwo\r\nthree <b>&</pre>\r\n"
      "Post|Used|<a href=\"mailto:me@example.com\">me@example.com</a>\r\n"
      "<img src=\"a.jpg\"><img src=\"b.jpg\"><img src=\"\">\r\n"
      "<a href=\"http://example.com/other\">more</a>";
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"), expected);
  EXPECT_TRUE(form2.isVisible());
  // toPlainText() separates lines with a single line feed, so the expected page is converted
  // before the comparison.
  EXPECT_EQ(sourceText->toPlainText(), QString::fromUtf8(expected).replace("\r\n", "\n"));
}

TEST_F(Form1Test, ValuesOfAnyLengthReachThePageWhole) {
  // Longer than the 32,767 characters at which Qt's text boxes stop unless told otherwise, as an
  // image written as a data URL may be.
  const QString value = "data:image/png;base64," + QString(100'000 - 25, u'A') + "END";
  // The prefix has 22 characters, the filler 99,975 and the end mark 3, together 100,000. Because
  // "END" comes last, a value cut short anywhere cannot compare equal.
  ASSERT_EQ(value.size(), 100'000);
  QGuiApplication::clipboard()->setText(value);
  const auto paste = [](QWidget* box) { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); };

  paste(Control<QLineEdit>(form1, "Edit1"));
  paste(Control<QPlainTextEdit>(form1, "Memo2"));
  paste(Control<QLineEdit>(form1, "Edit9"));
  Control<QCheckBox>(form1, "CheckBox2")->setChecked(true);
  paste(linkBox);
  Click(addLink);
  // The combo box's own text part takes it whole too, typed or shown for a chosen entry.
  paste(links->lineEdit());
  EXPECT_EQ(links->currentText(), value);
  // Emptied first, so that the text checked next has to come from choosing the entry and not from
  // the paste before it.
  links->setEditText(QString());
  links->setCurrentIndex(0);
  EXPECT_EQ(links->currentText(), value);

  const auto templateFile =
      folder.WriteFile("template.html", "%name%|%description%|%picture%|%image%");
  templateBox->setText(QString::fromStdString(templateFile.string()));
  BuildPage();

  const std::string bytes = value.toStdString();
  // The four parts come from the name, the description, the first added link and the image box.
  // The last is wrapped in an image tag because CheckBox2 is ticked.
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"),
            bytes + "|" + bytes + "|" + bytes + "|<img border=\"0\" src=\"" + bytes + "\">");
}

TEST_F(Form1Test, LegacyTemplateIsSavedByteForByteAndShownAsABrowserReadsIt) {
  // \xE9 followed by a space is not valid UTF-8, and neither is a lone \x80, so the template
  // cannot be read as UTF-8. In Windows-1252 the two bytes are an e with acute accent and the euro
  // sign, which the source window must show while the file keeps the bytes.
  const auto templateFile = folder.WriteFile("template.html", "caf\xE9 \x80 %name%");
  Control<QLineEdit>(form1, "Edit1")->setText("Lamp");
  templateBox->setText(QString::fromStdString(templateFile.string()));
  BuildPage();
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "caf\xE9 \x80 Lamp");
  EXPECT_EQ(sourceText->toPlainText(), QString::fromUtf8("caf\u00e9 \u20ac Lamp"));
}

TEST_F(Form1Test, BuildPageWithoutATemplateFileAsksForOne) {
  for (const QString& path : {QString(), QString::fromStdString(folder.path().string())}) {
    SCOPED_TRACE(path.toStdString());
    // The first path is empty; the second exists but is a folder, so a check for mere existence
    // would let it through.
    templateBox->setText(path);
    NextMessage message;
    // A plain click and not BuildPage(), because the message comes up within the click and there
    // is no build to wait for.
    Click(buildPage);
    ASSERT_TRUE(message.Answered());
    EXPECT_EQ(message.Shown().caption, "Error");
    EXPECT_EQ(message.Shown().text, "You must select a template");
    EXPECT_EQ(message.Shown().icon, QMessageBox::Critical);
    EXPECT_EQ(message.Shown().buttons, QStringList{"OK"});
    EXPECT_TRUE(message.Shown().IsCentred());
    // Refusing must leave no trace: neither the source window nor a page file, not even an empty
    // one.
    EXPECT_FALSE(form2.isVisible());
    EXPECT_FALSE(std::filesystem::exists(folder / "lotvane.html"));
  }
}

}  // namespace
