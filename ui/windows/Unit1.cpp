/*
 * Builds the main window in code, turns its controls into a TListing and back, and passes that
 * listing to the background build or to a listing file. GatherListing and FillControls are the two
 * directions of the conversion and must cover the same fields, or a value is lost between saving
 * and opening. The colour codes, the current file's path and the fields the window does not show
 * are kept in members beside the controls. The constructor creates the controls first, because tab
 * order, connections and event filters all use their pointers.
 */
#include "ui/windows/Unit1.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

#include "app/BackgroundBuild.h"
#include "app/ErrorDisplay.h"
#include "app/TextConversion.h"
#include "engine/listing.h"
#include "engine/token_table.h"
#include "files/os_files.h"
#include "inventory/listing_file.h"
#include "ui/controls/Bevel.h"
#include "ui/controls/CHButton.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/PageControl.h"
#include "ui/controls/Placing.h"
#include "ui/controls/WindowFont.h"
#include "ui/windows/FixedFrame.h"
#include "ui/windows/Unit2.h"

namespace {

using bidquill::Place;
using bidquill::PlaceCheckBox;
using bidquill::PlaceLabel;
using bidquill::PlaceSpeedButton;

constexpr QSize kClientSize(401, 371);

using bidquill::PageSource;

// The caption of the control whose value the pass that puts in text of `source` inserts.
constexpr std::string_view CaptionOf(PageSource source) {
  // The pass index picks the row, so the form and the token table share one caption and a change
  // in the table shows up on the form.
  return bidquill::tokens::kTokenRows[bidquill::tokens::PassOfSource(source)].caption;
}

// A text box takes a value of any length, as the listing does (picture addresses written as data
// URLs run to many thousands of characters); Qt's boxes stop at 32,767 unless told otherwise.
void TakeAnyLength(QLineEdit* edit) {
  edit->setMaxLength(std::numeric_limits<int>::max());
}

// The single-line boxes of both pages are made here, so none keeps Qt's length limit; the line
// edit inside ComboBox1 is not, and gets the same treatment separately.
QLineEdit* PlaceEdit(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* edit = Place<QLineEdit>(parent, name, left, top, width, height);
  TakeAnyLength(edit);
  return edit;
}

QGroupBox* PlaceGroupBox(QWidget* page, const char* name) {
  // Caption-less: the box is a frame around the whole page.
  return Place<QGroupBox>(page, name, 0, 0, 393, 297);
}

// The colour as a colour reference: red in bits 0-7, green in 8-15, blue in 16-23.
std::uint32_t ColorRef(const QColor& color) {
  // Converted first because a QColor may hold another colour model. Red 255, green 128, blue 0
  // gives 255 + 128 * 256 + 0 = 33023, which is 0x0080FF: red ends up in the lowest byte, the
  // reverse of HTML order.
  const QColor rgb = color.toRgb();
  return static_cast<std::uint32_t>(rgb.red()) | static_cast<std::uint32_t>(rgb.green()) << 8 |
         static_cast<std::uint32_t>(rgb.blue()) << 16;
}

// The swatch colour of a colour code: white for an empty one, as at start.
QColor SwatchColor(const std::string& code) {
  return code.empty() ? QColor(Qt::white) : QColor(QString::fromLatin1(code.c_str()));
}

// Where a listing file named by the seller is on disk, as the file calls take it.
std::filesystem::path ListingPath(const QString& file) {
  // Qt writes paths with forward slashes, so they are first changed to the platform's own
  // separators.
  return bidquill::os::PathFromText(bidquill::ListingText(QDir::toNativeSeparators(file)));
}

const QString kTitle = QStringLiteral("Bidquill");
const QString kListingFilter = QStringLiteral("Listing files (*.json)");

}  // namespace

TForm1::TForm1(QWidget* parent, TBackgroundBuild::ProgressHook onBuildProgress)
    : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Bidquill"));
  // CustomizeWindowHint switches off the default set of title bar parts, so each part that is
  // wanted has to be named here.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  bidquill::KeepSizeUnlessMaximised(this, kClientSize);
  setFont(bidquill::WindowFont());
  QPalette buttonFace = palette();
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  setPalette(buttonFace);
  setAutoFillBackground(true);

  PageControl1 = Place<TPageControl>(this, "PageControl1", 0, 0, 401, 329);
  PageControl1->SetTabWidth(188);
  TabSheet1 = new QWidget(PageControl1);
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  TabSheet2 = new QWidget(PageControl1);
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  PageControl1->addTab(TabSheet1, QStringLiteral("Settings"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Settings 2"));
  // Both calls place their controls on TabSheet1 and TabSheet2, so the sheets must exist by now.
  CreateSettingsPage();
  CreateSettings2Page();

  CHButton1 = bidquill::PlaceCommandButton(this, "CHButton1", 80, 336, 99, 25, "Build Page");
  CHButton2 = bidquill::PlaceCommandButton(this, "CHButton2", 216, 336, 97, 25, "Exit");
  PageBuild = new TBackgroundBuild(this, std::move(onBuildProgress));
  PageBuild->setObjectName(QStringLiteral("PageBuild"));

  ColorDialog1 = new QColorDialog(this);
  ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // The dialog accepts the name of a missing file; "Build Page" reports it.
  OpenDialog1->setFileMode(QFileDialog::AnyFile);
  OpenDialog2 = new QFileDialog(this, QStringLiteral("Open Listing"));
  OpenDialog2->setObjectName(QStringLiteral("OpenDialog2"));
  OpenDialog2->setAcceptMode(QFileDialog::AcceptOpen);
  // Unlike OpenDialog1 this one insists on an existing file, since OpenListingFile reads it at
  // once.
  OpenDialog2->setFileMode(QFileDialog::ExistingFile);
  OpenDialog2->setNameFilters({kListingFilter, QStringLiteral("All files (*)")});
  SaveDialog1 = new QFileDialog(this, QStringLiteral("Save Listing"));
  SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  SaveDialog1->setNameFilter(kListingFilter);
  // A name typed without a suffix gets ".json", so IsListingFileName recognises the file when it
  // is later dropped on the window or given at start.
  SaveDialog1->setDefaultSuffix(QStringLiteral("json"));
  OpenListingKey = new QShortcut(QKeySequence::Open, this);
  OpenListingKey->setObjectName(QStringLiteral("OpenListingKey"));
  SaveListingKey = new QShortcut(QKeySequence::Save, this);
  SaveListingKey->setObjectName(QStringLiteral("SaveListingKey"));

  SetTabOrder();

  using bidquill::ConnectHandler;
  ConnectHandler(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
  // Enter in the box of the link to add does what "Add" does.
  ConnectHandler(Edit7, &QLineEdit::returnPressed, this, &TForm1::SpeedButton3Click);
  ConnectHandler(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
  ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
  ConnectHandler(Shape1, &TColorSwatch::MouseDown, this, &TForm1::Shape1MouseDown);
  ConnectHandler(Shape2, &TColorSwatch::MouseDown, this, &TForm1::Shape2MouseDown);
  ConnectHandler(Shape3, &TColorSwatch::MouseDown, this, &TForm1::Shape3MouseDown);
  ConnectHandler(CHButton1, &TCHButton::OnClick, this, &TForm1::CHButton1Click);
  ConnectHandler(CHButton2, &TCHButton::OnClick, this, &TForm1::CHButton2Click);
  // textEdited reports only what the seller types. The texts set by DeselectLinkKeepingText,
  // SpeedButton3Click and FillControls do not raise it, so the handler is not entered again from
  // its own changes.
  ConnectHandler(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &TForm1::ComboBox1Change);
  ConnectHandler(OpenListingKey, &QShortcut::activated, this, &TForm1::OpenListingKeyPress);
  ConnectHandler(SaveListingKey, &QShortcut::activated, this, &TForm1::SaveListingKeyPress);

  // Files dropped on any control reach the window (the dialogs are windows of their own).
  setAcceptDrops(true);
  installEventFilter(this);
  // findChildren also goes into the dialogs, which are children of this window, and the window()
  // test leaves their controls out. A control created after this loop would get no filter, so the
  // loop has to stay behind all creation.
  for (QWidget* control : findChildren<QWidget*>()) {
    if (control->window() == this) {
      control->installEventFilter(this);
    }
  }

  setGeometry(
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
  FormCreate();
}

// Positions are pixels inside the group box. A label of height 13 beside a box of height 21 starts
// (21 - 13) / 2 = 4 pixels lower, as with 28 against 24; the label of the tall Memo2 lines up with
// its top instead. Each box is created before its label, which takes it as an argument.
void TForm1::CreateSettingsPage() {
  GroupBox1 = PlaceGroupBox(TabSheet1, "GroupBox1");
  QWidget* group = GroupBox1;
  Edit1 = PlaceEdit(group, "Edit1", 88, 24, 209, 21);
  Label1 = PlaceLabel(group, "Label1", 8, 28, 66, 13, CaptionOf(PageSource::kItemName), Edit1);
  Memo2 = Place<QPlainTextEdit>(group, "Memo2", 88, 56, 297, 81);
  Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab leaves the memo rather than typing a tab character; otherwise the keyboard order set in
  // SetTabOrder would stop here.
  Memo2->setTabChangesFocus(true);
  Label2 = PlaceLabel(group, "Label2", 8, 56, 56, 13, CaptionOf(PageSource::kDescription), Memo2);
  Edit2 = PlaceEdit(group, "Edit2", 88, 152, 209, 21);
  Label3 = PlaceLabel(group, "Label3", 8, 156, 44, 13, CaptionOf(PageSource::kShipping), Edit2);
  Edit3 = PlaceEdit(group, "Edit3", 88, 184, 209, 21);
  Label5 = PlaceLabel(group, "Label5", 8, 188, 47, 13, CaptionOf(PageSource::kCondition), Edit3);
  Edit4 = PlaceEdit(group, "Edit4", 88, 216, 209, 21);
  Label4 = PlaceLabel(group, "Label4", 8, 220, 73, 13, CaptionOf(PageSource::kEMailAddress), Edit4);
}

void TForm1::CreateSettings2Page() {
  GroupBox2 = PlaceGroupBox(TabSheet2, "GroupBox2");
  QWidget* group = GroupBox2;

  CheckBox2 = PlaceCheckBox(group, "CheckBox2", 8, 8, 137, 17, CaptionOf(PageSource::kImageTag));
  Edit9 = PlaceEdit(group, "Edit9", 16, 26, 361, 21);
  // The box has no label of its own, so screen readers get the check box's caption as its name.
  Edit9->setAccessibleName(CheckBox2->text());

  ComboBox1 = Place<QComboBox>(group, "ComboBox1", 8, 72, 289, 21);
  // Must come before lineEdit() is used, here and for the connection in the constructor: a combo
  // box that is not editable has none and returns null.
  ComboBox1->setEditable(true);
  TakeAnyLength(ComboBox1->lineEdit());
  // Text typed into the combo box is never a link: only "Add" puts entries in the list.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  Label7 =
      PlaceLabel(group, "Label7", 8, 56, 106, 13, CaptionOf(PageSource::kPictureLink), ComboBox1);
  SpeedButton4 = PlaceSpeedButton(group, "SpeedButton4", 312, 72, 73, 22, "Delete");
  Edit7 = PlaceEdit(group, "Edit7", 8, 96, 289, 21);
  Edit7->setAccessibleName(QStringLiteral("Link to add"));
  SpeedButton3 = PlaceSpeedButton(group, "SpeedButton3", 312, 96, 73, 22, "Add");
  // The line stands between the boxes, which end at 8 + 289 = 297, and the buttons, which start at
  // 312. It runs from 72 to 72 + 46 = 118, the lower edge of the "Add" button at 96 + 22.
  Bevel2 = Place<TBevel>(group, "Bevel2", 304, 72, 9, 46);
  Bevel2->SetShape(TBevel::bsLeftLine);

  Edit8 = PlaceEdit(group, "Edit8", 8, 136, 377, 21);
  Label8 = PlaceLabel(group, "Label8", 8, 120, 104, 13, CaptionOf(PageSource::kAuctionsUrl), Edit8);
  Bevel1 = Place<TBevel>(group, "Bevel1", 8, 162, 377, 10);
  Bevel1->SetShape(TBevel::bsTopLine);

  Shape1 = Place<TColorSwatch>(group, "Shape1", 72, 176, 49, 17);
  Label17 = Place<QLabel>(group, "Label17", 8, 168, 61, 26);
  Label17->setText(QStringLiteral("Background Color"));
  Label17->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label17->setWordWrap(true);
  Label17->setBuddy(Shape1);
  bidquill::WidenWrappedCaption(Label17);
  Shape2 = Place<TColorSwatch>(group, "Shape2", 192, 176, 49, 17);
  Label10 = PlaceLabel(group, "Label10", 136, 176, 48, 13, "Text Color", Shape2);
  Label10->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Shape3 = Place<TColorSwatch>(group, "Shape3", 320, 176, 49, 17);
  Label11 = PlaceLabel(group, "Label11", 264, 176, 47, 13, "Link Color", Shape3);

  CheckBox1 = PlaceCheckBox(group, "CheckBox1", 8, 206, 137, 17, "Use background image?");
  Edit6 = PlaceEdit(group, "Edit6", 16, 224, 369, 21);
  Edit6->setAccessibleName(QStringLiteral("Background image"));
  Edit5 = PlaceEdit(group, "Edit5", 16, 264, 297, 21);
  Label6 = PlaceLabel(group, "Label6", 8, 248, 84, 13, "Path to Template:", Edit5);
  SpeedButton1 = PlaceSpeedButton(group, "SpeedButton1", 320, 264, 65, 22, "Browse");
}

void TForm1::SetTabOrder() {
  // The page control first, then the controls of the pages (Qt skips those of the hidden page),
  // then the command buttons.
  QWidget* const order[] = {PageControl1, Edit1, Memo2,     Edit2,     Edit3, Edit4,
                            Edit5,        Edit6, CheckBox1, ComboBox1, Edit7, Edit8,
                            CheckBox2,    Edit9, CHButton1, CHButton2};
  // Each call puts one widget directly behind another, so the pairs must be linked from front to
  // back: Edit1 behind PageControl1 first, CHButton2 behind CHButton1 last.
  for (std::size_t i = 1; i < std::size(order); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
}

void TForm1::FormCreate() {
  PageControl1->setCurrentWidget(TabSheet1);
}

void TForm1::ShowError(const std::string& message) {
  bidquill::ShowErrorBox(QStringLiteral("Error"), bidquill::SystemText(message));
}

// Returns a copy of the values as they are now, so later typing does not change a listing already
// handed over. The texts of Edit6 and Edit9 are taken even when their check boxes are off, so they
// survive saving. The colours come from the code members and not from the swatches, which show
// white for an empty code.
bidquill::TListing TForm1::GatherListing() const {
  using bidquill::ListingText;
  bidquill::TListing listing;
  listing.ItemName = ListingText(Edit1->text());
  listing.Description = bidquill::DescriptionText(*Memo2);
  listing.Shipping = ListingText(Edit2->text());
  listing.Condition = ListingText(Edit3->text());
  listing.EMailAddress = ListingText(Edit4->text());
  // Only entries of the list count, in their order and with duplicates. Text typed into the combo
  // box, or still waiting in Edit7, is not part of the listing.
  for (int i = 0; i < ComboBox1->count(); ++i) {
    listing.PictureLinks.push_back(ListingText(ComboBox1->itemText(i)));
  }
  listing.AuctionsUrl = ListingText(Edit8->text());
  listing.BgColorCode = BgColorCode;
  listing.TextColorCode = TextColorCode;
  listing.LinkColorCode = LinkColorCode;
  listing.UseBackgroundImage = CheckBox1->isChecked();
  listing.BackgroundImage = ListingText(Edit6->text());
  listing.ShowImage = CheckBox2->isChecked();
  listing.ImageUrl = ListingText(Edit9->text());
  listing.TemplatePath = ListingText(Edit5->text());
  return listing;
}

// Appends the link in Edit7 to the list and empties the box for the next one. An empty box adds
// nothing, and the same link may be added twice.
void TForm1::SpeedButton3Click() {
  const QString link = Edit7->text();
  if (!link.isEmpty()) {
    const int countBefore = ComboBox1->count();
    const bool noneSelected = ComboBox1->currentIndex() < 0;
    // Read before addItem, which may select the new entry and overwrite the text part. With an
    // empty list and "abc" typed, the index goes from -1 to 0 and the text becomes the link; the
    // code below restores -1 and "abc".
    const QString shownText = ComboBox1->currentText();
    ComboBox1->addItem(link);
    // addItem returns nothing and drops an entry beyond the box's maximum count, so an unchanged
    // count is the only sign of failure. The throw skips the clear() below, and the link stays in
    // Edit7.
    if (ComboBox1->count() == countBefore) {
      throw bidquill::SellerError("Unable to insert a line");
    }
    // A combo box selects its first entry by itself; the seller has not chosen it.
    if (noneSelected && ComboBox1->currentIndex() >= 0) {
      ComboBox1->setCurrentIndex(-1);
      ComboBox1->setEditText(shownText);
    }
  }
  Edit7->clear();
}

void TForm1::SpeedButton4Click() {
  const int index = ComboBox1->currentIndex();
  // The index is also -1 once the text of a chosen entry has been edited, because ComboBox1Change
  // drops the choice.
  if (index < 0) {
    return;
  }
  ComboBox1->removeItem(index);
  // The text part showed the removed entry; no other entry becomes selected in its place.
  ComboBox1->setCurrentIndex(-1);
}

void TForm1::ComboBox1Change() {
  // Only the first keystroke after choosing an entry gets through; from then on the index is -1
  // and typing is left alone.
  if (ComboBox1->currentIndex() >= 0) {
    DeselectLinkKeepingText();
  }
}

void TForm1::DeselectLinkKeepingText() {
  // Once the seller edits the text part it no longer shows the chosen entry, so "Delete" must
  // not remove that entry any more.
  QLineEdit* edit = ComboBox1->lineEdit();
  // Both values are read first, since setting the index to -1 empties the text part. The cursor
  // goes back last because setText moves it to the end: after typing at position 1 of "abc" it
  // would otherwise jump to 3.
  const QString text = edit->text();
  const int cursor = edit->cursorPosition();
  ComboBox1->setCurrentIndex(-1);
  edit->setText(text);
  edit->setCursorPosition(cursor);
}

void TForm1::SpeedButton1Click() {
  const int answer = OpenDialog1->exec();
  // A name typed into the dialog brings up a list of the names that complete it, and Enter closes
  // the dialog but not the list, which would then stay over this window and take the next click.
  for (const QCompleter* completer : OpenDialog1->findChildren<QCompleter*>()) {
    completer->popup()->hide();
  }
  if (answer != QDialog::Accepted) {
    return;
  }
  const QStringList files = OpenDialog1->selectedFiles();
  if (!files.isEmpty()) {
    // Stored as an absolute path, so the template is still found if the working directory changes.
    Edit5->setText(QDir::toNativeSeparators(QFileInfo(files.first()).absoluteFilePath()));
  }
}

// `colorCode` must be the member that belongs to `swatch`: the build and the listing file read the
// code, the seller sees the swatch. Deriving the code from the swatch, not from the dialog, keeps
// the two in step.
void TForm1::PickSwatchColor(TColorSwatch* swatch, std::string& colorCode) {
  ColorDialog1->setCurrentColor(swatch->Color());
  if (ColorDialog1->exec() == QDialog::Accepted) {
    swatch->SetColor(ColorDialog1->selectedColor());
  }
  // After a cancel the swatch still has the colour the dialog started with.
  colorCode = bidquill::ColorToHtml(ColorRef(swatch->Color()));
}

void TForm1::Shape1MouseDown() {
  PickSwatchColor(Shape1, BgColorCode);
}
void TForm1::Shape2MouseDown() {
  PickSwatchColor(Shape2, TextColorCode);
}
void TForm1::Shape3MouseDown() {
  PickSwatchColor(Shape3, LinkColorCode);
}

void TForm1::CHButton1Click() {
  // A click while a build runs starts nothing.
  TBackgroundBuild::Windows windows;
  // Called back while the build runs, so this window has to outlive the build or cancel it.
  windows.showError = [this](const std::string& message) { ShowError(message); };
  if (Form2 != nullptr) {
    // The source window comes up where it leaves this one in view.
    Form2->MainWindow = this;
    // The lambda keeps its own copy of the pointer as it was at the click, so the source window
    // must exist for as long as the build may report to it.
    windows.showPage = [form2 = Form2](std::shared_ptr<const std::string> page,
                                       const std::vector<bidquill::Finding>& findings) {
      form2->ShowChecked(std::move(page), findings);
    };
    windows.takeBackPage = [form2 = Form2] { form2->TakeBackPage(); };
    windows.pageSaved = [form2 = Form2](const std::filesystem::path& file, bool saved) {
      form2->PageSaved(file, saved);
    };
  } else {
    // Without a source window the callbacks do nothing, but they are still set, so the builder
    // receives the same four in either case.
    windows.showPage = [](std::shared_ptr<const std::string>,
                          const std::vector<bidquill::Finding>&) {};
    windows.takeBackPage = [] {};
    windows.pageSaved = [](const std::filesystem::path&, bool) {};
  }
  // The listing is gathered here, at the click, so the build works on these values whatever the
  // seller types meanwhile.
  PageBuild->Start(GatherListing(), OutputFolder, std::move(windows));
}

// Replaces the value of every control that GatherListing reads, so nothing of the previous listing
// remains. A field added to one of the two methods belongs in the other as well.
void TForm1::FillControls(const bidquill::TListing& listing) {
  using bidquill::SystemText;
  Edit1->setText(SystemText(listing.ItemName));
  // The box keeps a line break as one character; the listing's are CR LF pairs.
  Memo2->setPlainText(
      SystemText(listing.Description).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  Edit2->setText(SystemText(listing.Shipping));
  Edit3->setText(SystemText(listing.Condition));
  Edit4->setText(SystemText(listing.EMailAddress));
  ComboBox1->clear();
  for (const std::string& link : listing.PictureLinks) {
    ComboBox1->addItem(SystemText(link));
  }
  // As at start: no entry chosen, nothing in the text part.
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(QString());
  Edit8->setText(SystemText(listing.AuctionsUrl));
  // The codes are copied as they stand and not read back from the swatches: an empty code stays
  // empty, and only its swatch turns white.
  BgColorCode = listing.BgColorCode;
  TextColorCode = listing.TextColorCode;
  LinkColorCode = listing.LinkColorCode;
  Shape1->SetColor(SwatchColor(BgColorCode));
  Shape2->SetColor(SwatchColor(TextColorCode));
  Shape3->SetColor(SwatchColor(LinkColorCode));
  CheckBox1->setChecked(listing.UseBackgroundImage);
  Edit6->setText(SystemText(listing.BackgroundImage));
  CheckBox2->setChecked(listing.ShowImage);
  Edit9->setText(SystemText(listing.ImageUrl));
  Edit5->setText(SystemText(listing.TemplatePath));
}

// ListingFile is where the next save goes without asking, so this is called only after a file has
// been read or written. With "lamp.json" the title reads "Bidquill - lamp.json"; an empty name
// leaves the title alone.
void TForm1::SetListingFile(const QString& file) {
  ListingFile = file;
  setWindowTitle(file.isEmpty() ? kTitle
                                : kTitle + QStringLiteral(" - ") + QFileInfo(file).fileName());
}

void TForm1::OpenListingFile(const QString& file) {
  // Read whole before anything changes: a file that is no listing leaves every value as it was.
  bidquill::ListingEntry entry = bidquill::ReadListingFile(ListingPath(file));
  FillControls(entry.listing);
  // Kept so that SaveListingKeyPress can write them back; without this, opening and saving a file
  // would lose the fields that have no control here.
  listingOtherFields_ = std::move(entry.otherFields);
  SetListingFile(QFileInfo(file).absoluteFilePath());
}

// Goes by the name alone, in any case, so "LAMP.JSON" counts too. The content is first looked at
// when the file is read.
bool TForm1::IsListingFileName(const QString& file) {
  return file.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive);
}

// Opens the first argument that names a listing and ignores the rest, even when that file cannot
// be read. The error is shown here, so the caller goes on with the window as it was.
void TForm1::OpenStartArguments(const QStringList& files) {
  for (const QString& argument : files) {
    if (IsListingFileName(argument)) {
      try {
        OpenListingFile(argument);
      } catch (...) {
        bidquill::ShowCurrentException();
      }
      return;
    }
  }
}

void TForm1::OpenListingKeyPress() {
  if (OpenDialog2->exec() != QDialog::Accepted || OpenDialog2->selectedFiles().isEmpty()) {
    return;
  }
  OpenListingFile(OpenDialog2->selectedFiles().first());
}

void TForm1::SaveListingKeyPress() {
  // Once a listing has been opened or saved, its file is written again without a question; the
  // dialog appears only while there is no file yet.
  QString file = ListingFile;
  if (file.isEmpty()) {
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) {
      return;
    }
    file = SaveDialog1->selectedFiles().first();
  }
  bidquill::SaveListingFile(ListingPath(file), {GatherListing(), listingOtherFields_});
  // Comes after the save, so a save that throws leaves ListingFile and the title as they were.
  SetListingFile(QFileInfo(file).absoluteFilePath());
}

// Takes the files in the order given: a listing fills the whole window, anything else becomes the
// template path. A template followed by a listing thus ends with the listing's own template path,
// while the other order keeps the dropped template. A listing that cannot be read throws, and the
// files after it are not handled.
void TForm1::DropFiles(const QList<QUrl>& urls) {
  for (const QUrl& url : urls) {
    const QString file = url.toLocalFile();
    if (IsListingFileName(file)) {
      OpenListingFile(file);
    } else {
      Edit5->setText(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    }
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
    return QWidget::eventFilter(watched, event);
  }
  // Qt derives the drag enter and drag move events from QDropEvent, so this one cast fits all
  // three types let through above.
  auto* drop = static_cast<QDropEvent*>(event);
  const QMimeData* data = drop->mimeData();
  const QList<QUrl> urls = data != nullptr && data->hasUrls() ? data->urls() : QList<QUrl>();
  // all_of is true for an empty list, hence the separate test for one. A single web link among the
  // files makes the whole drag go to the control as usual.
  const bool files = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) {
    return url.isLocalFile();
  });
  if (!files) {
    // Text dragged into a box goes on as usual.
    return QWidget::eventFilter(watched, event);
  }
  // Copy is set so that the source does not take the drop for a move and remove its file. Drag
  // enter and drag move are accepted as well, because Qt delivers no drop to a widget that refused
  // the drag.
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (type == QEvent::Drop) {
    // An exception must not travel through Qt's event handling, so it is caught and shown here.
    try {
      DropFiles(urls);
    } catch (...) {
      bidquill::ShowCurrentException();
    }
  }
  // Ends the event here; a text box would otherwise also insert the file's address as text.
  return true;
}

void TForm1::CHButton2Click() {
  close();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The Exit button and the title bar both close the window through this method, so one call
  // cancels the build for either.
  PageBuild->Cancel();
  QWidget::closeEvent(event);
}
