#include "ui/Unit1.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

#include "pagegen/listing.h"
#include "pagegen/page_build.h"
#include "ui/CHButton.h"
#include "ui/ColorSwatch.h"
#include "ui/ErrorDisplay.h"
#include "ui/Unit2.h"
#include "ui/WindowFont.h"

namespace {

constexpr int kClientWidth = 401;
constexpr int kClientHeight = 371;

// The page tabs are flat buttons of a fixed width; the chosen page's button looks pushed in.
// The pages sit 4 pixels inside the page control, below the row of buttons.
const char* const kPageTabStyle = R"(
QTabBar::tab {
  width: 186px; height: 20px; margin: 0px; padding: 0px;
  border: 1px solid transparent; background: transparent;
}
QTabBar::tab:selected {
  border-color: palette(dark) palette(light) palette(light) palette(dark);
  background: palette(midlight);
}
)";

template <typename Control>
Control* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* control = new Control(parent);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  return control;
}

// Captions keep their place and grow to the right when the window's font is wider than the one
// the layout was made for, so that no caption is cut off.
void FitCaption(QWidget* control) {
  control->resize(std::max(control->width(), control->sizeHint().width()), control->height());
}

QLabel* PlaceLabel(QWidget* parent, const char* name, int left, int top, int width, int height,
                   const char* caption, QWidget* labelled) {
  auto* label = Place<QLabel>(parent, name, left, top, width, height);
  label->setText(QString::fromLatin1(caption));
  FitCaption(label);
  // The label names the control for accessibility tools.
  label->setBuddy(labelled);
  // A grown caption goes under the control it labels, not over it.
  label->stackUnder(labelled);
  return label;
}

// A caption wrapped onto lines keeps its centre and widens only as far as its longest word.
void WidenWrappedCaption(QLabel* label) {
  int longestWord = 0;
  for (const QString& word : label->text().split(u' ')) {
    longestWord = std::max(longestWord, label->fontMetrics().horizontalAdvance(word));
  }
  if (longestWord > label->width()) {
    const int grow = longestWord - label->width();
    label->setGeometry(label->x() - grow / 2, label->y(), longestWord, label->height());
  }
}

QCheckBox* PlaceCheckBox(QWidget* parent, const char* name, int left, int top, int width,
                         int height, const char* caption) {
  auto* box = Place<QCheckBox>(parent, name, left, top, width, height);
  box->setText(QString::fromLatin1(caption));
  FitCaption(box);
  return box;
}

QToolButton* PlaceSpeedButton(QWidget* parent, const char* name, int left, int top, int width,
                              int height, const char* caption) {
  auto* button = Place<QToolButton>(parent, name, left, top, width, height);
  button->setText(QString::fromLatin1(caption));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QGroupBox* PlaceGroupBox(QWidget* page, const char* name) {
  // Caption-less: the box is a frame around the whole page.
  return Place<QGroupBox>(page, name, 0, 0, 393, 297);
}

std::string Bytes(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The description with every line break the seller typed as a CR LF pair. The document keeps
// paragraph breaks (Enter) and line separators (Shift+Enter) as their own characters; lines that
// only wrap on screen have no character at all.
QString DescriptionWithCrLf(const QPlainTextEdit& memo) {
  const QString raw = memo.document()->toRawText();
  QString text;
  text.reserve(raw.size());
  for (const QChar character : raw) {
    if (character == QChar::ParagraphSeparator || character == QChar::LineSeparator ||
        character == u'\n') {
      text += QStringLiteral("\r\n");
    } else {
      text += character;
    }
  }
  return text;
}

// The colour as a colour reference: red in bits 0-7, green in 8-15, blue in 16-23.
std::uint32_t ColorRef(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<std::uint32_t>(rgb.red()) | static_cast<std::uint32_t>(rgb.green()) << 8 |
         static_cast<std::uint32_t>(rgb.blue()) << 16;
}

}  // namespace

TBevel::TBevel(Edge edge, QWidget* parent) : QWidget(parent), edge_(edge) {}

void TBevel::paintEvent(QPaintEvent*) {
  // Lowered: a shadow line with a highlight line beside it.
  QPainter painter(this);
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor highlight = palette().color(QPalette::Light);
  if (edge_ == Edge::Left) {
    painter.fillRect(0, 0, 1, height(), shadow);
    painter.fillRect(1, 0, 1, height(), highlight);
  } else {
    painter.fillRect(0, 0, width(), 1, shadow);
    painter.fillRect(0, 1, width(), 1, highlight);
  }
}

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Bidquill"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  setFont(bidquill::WindowFont());
  QPalette buttonFace = palette();
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  setPalette(buttonFace);
  setAutoFillBackground(true);

  PageControl1 = Place<QTabWidget>(this, "PageControl1", 0, 0, 401, 329);
  // No frame around the pages, as with flat buttons.
  PageControl1->setDocumentMode(true);
  PageControl1->tabBar()->setStyleSheet(QString::fromLatin1(kPageTabStyle));
  PageControl1->tabBar()->setExpanding(false);
  PageControl1->tabBar()->setDrawBase(false);
  TabSheet1 = new QWidget(PageControl1);
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  TabSheet2 = new QWidget(PageControl1);
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  PageControl1->addTab(TabSheet1, QStringLiteral("Settings"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Settings 2"));
  CreateSettingsPage();
  CreateSettings2Page();

  CHButton1 = Place<TCHButton>(this, "CHButton1", 80, 336, 99, 25);
  CHButton1->SetCaption(QStringLiteral("Build Page"));
  CHButton2 = Place<TCHButton>(this, "CHButton2", 216, 336, 97, 25);
  CHButton2->SetCaption(QStringLiteral("Exit"));

  ColorDialog1 = new QColorDialog(this);
  ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // The dialog accepts the name of a missing file; "Build Page" reports it.
  OpenDialog1->setFileMode(QFileDialog::AnyFile);

  SetTabOrder();

  connect(SpeedButton3, &QToolButton::clicked, this,
          bidquill::ShowingErrors(this, &TForm1::SpeedButton3Click));
  connect(SpeedButton4, &QToolButton::clicked, this,
          bidquill::ShowingErrors(this, &TForm1::SpeedButton4Click));
  connect(SpeedButton1, &QToolButton::clicked, this,
          bidquill::ShowingErrors(this, &TForm1::SpeedButton1Click));
  connect(Shape1, &TColorSwatch::MouseDown, this,
          bidquill::ShowingErrors(this, &TForm1::Shape1MouseDown));
  connect(Shape2, &TColorSwatch::MouseDown, this,
          bidquill::ShowingErrors(this, &TForm1::Shape2MouseDown));
  connect(Shape3, &TColorSwatch::MouseDown, this,
          bidquill::ShowingErrors(this, &TForm1::Shape3MouseDown));
  connect(CHButton1, &TCHButton::OnClick, this,
          bidquill::ShowingErrors(this, &TForm1::CHButton1Click));
  connect(CHButton2, &TCHButton::OnClick, this,
          bidquill::ShowingErrors(this, &TForm1::CHButton2Click));
  connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] {
    if (ComboBox1->currentIndex() >= 0) {
      DeselectLinkKeepingText();
    }
  });

  setGeometry(
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
  FormCreate();
}

void TForm1::CreateSettingsPage() {
  GroupBox1 = PlaceGroupBox(TabSheet1, "GroupBox1");
  QWidget* group = GroupBox1;
  Edit1 = Place<QLineEdit>(group, "Edit1", 88, 24, 209, 21);
  Label1 = PlaceLabel(group, "Label1", 8, 28, 66, 13, "Name of Item:", Edit1);
  Memo2 = Place<QPlainTextEdit>(group, "Memo2", 88, 56, 297, 81);
  Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo2->setTabChangesFocus(true);
  Label2 = PlaceLabel(group, "Label2", 8, 56, 56, 13, "Description:", Memo2);
  Edit2 = Place<QLineEdit>(group, "Edit2", 88, 152, 209, 21);
  Label3 = PlaceLabel(group, "Label3", 8, 156, 44, 13, "Shipping:", Edit2);
  Edit3 = Place<QLineEdit>(group, "Edit3", 88, 184, 209, 21);
  Label5 = PlaceLabel(group, "Label5", 8, 188, 47, 13, "Condition:", Edit3);
  Edit4 = Place<QLineEdit>(group, "Edit4", 88, 216, 209, 21);
  Label4 = PlaceLabel(group, "Label4", 8, 220, 73, 13, "E-Mail Address:", Edit4);
}

void TForm1::CreateSettings2Page() {
  GroupBox2 = PlaceGroupBox(TabSheet2, "GroupBox2");
  QWidget* group = GroupBox2;

  CheckBox2 = PlaceCheckBox(group, "CheckBox2", 8, 8, 137, 17, "Image to show on page:");
  Edit9 = Place<QLineEdit>(group, "Edit9", 16, 26, 361, 21);
  Edit9->setAccessibleName(CheckBox2->text());

  ComboBox1 = Place<QComboBox>(group, "ComboBox1", 8, 72, 289, 21);
  ComboBox1->setEditable(true);
  // Text typed into the combo box is never a link: only "Add" puts entries in the list.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  Label7 = PlaceLabel(group, "Label7", 8, 56, 106, 13, "Links of other images :", ComboBox1);
  SpeedButton4 = PlaceSpeedButton(group, "SpeedButton4", 312, 72, 73, 22, "Delete");
  Edit7 = Place<QLineEdit>(group, "Edit7", 8, 96, 289, 21);
  Edit7->setAccessibleName(QStringLiteral("Link to add"));
  SpeedButton3 = PlaceSpeedButton(group, "SpeedButton3", 312, 96, 73, 22, "Add");
  Bevel2 = new TBevel(TBevel::Edge::Left, group);
  Bevel2->setObjectName(QStringLiteral("Bevel2"));
  Bevel2->setGeometry(304, 72, 9, 46);

  Edit8 = Place<QLineEdit>(group, "Edit8", 8, 136, 377, 21);
  Label8 = PlaceLabel(group, "Label8", 8, 120, 104, 13, "URL of other auctions", Edit8);
  Bevel1 = new TBevel(TBevel::Edge::Top, group);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(8, 162, 377, 10);

  Shape1 = Place<TColorSwatch>(group, "Shape1", 72, 176, 49, 17);
  Label17 = Place<QLabel>(group, "Label17", 8, 168, 61, 26);
  Label17->setText(QStringLiteral("Background Color"));
  Label17->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label17->setWordWrap(true);
  Label17->setBuddy(Shape1);
  WidenWrappedCaption(Label17);
  Shape2 = Place<TColorSwatch>(group, "Shape2", 192, 176, 49, 17);
  Label10 = PlaceLabel(group, "Label10", 136, 176, 48, 13, "Text Color", Shape2);
  Label10->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Shape3 = Place<TColorSwatch>(group, "Shape3", 320, 176, 49, 17);
  Label11 = PlaceLabel(group, "Label11", 264, 176, 47, 13, "Link Color", Shape3);

  CheckBox1 = PlaceCheckBox(group, "CheckBox1", 8, 206, 137, 17, "Use background image?");
  Edit6 = Place<QLineEdit>(group, "Edit6", 16, 224, 369, 21);
  Edit6->setAccessibleName(QStringLiteral("Background image"));
  Edit5 = Place<QLineEdit>(group, "Edit5", 16, 264, 297, 21);
  Label6 = PlaceLabel(group, "Label6", 8, 248, 84, 13, "Path to Template:", Edit5);
  SpeedButton1 = PlaceSpeedButton(group, "SpeedButton1", 320, 264, 65, 22, "Browse");
}

void TForm1::SetTabOrder() {
  // The page control first, then the controls of the pages (Qt skips those of the hidden page),
  // then the command buttons.
  QWidget* const order[] = {PageControl1, Edit1, Memo2,     Edit2,     Edit3, Edit4,
                            Edit5,        Edit6, CheckBox1, ComboBox1, Edit7, Edit8,
                            CheckBox2,    Edit9, CHButton1, CHButton2};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
}

void TForm1::FormCreate() {
  PageControl1->setCurrentWidget(TabSheet1);
}

void TForm1::ShowError(const std::string& message) {
  // No parent: the box is centred on the screen.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                  QString::fromLocal8Bit(message.data(), static_cast<qsizetype>(message.size())),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bidquill::TListing TForm1::GatherListing() const {
  bidquill::TListing listing;
  listing.ItemName = Bytes(Edit1->text());
  listing.Description = Bytes(DescriptionWithCrLf(*Memo2));
  listing.Shipping = Bytes(Edit2->text());
  listing.Condition = Bytes(Edit3->text());
  listing.EMailAddress = Bytes(Edit4->text());
  for (int i = 0; i < ComboBox1->count(); ++i) {
    listing.PictureLinks.push_back(Bytes(ComboBox1->itemText(i)));
  }
  listing.AuctionsUrl = Bytes(Edit8->text());
  listing.BgColorCode = BgColorCode;
  listing.TextColorCode = TextColorCode;
  listing.LinkColorCode = LinkColorCode;
  listing.UseBackgroundImage = CheckBox1->isChecked();
  listing.BackgroundImage = Bytes(Edit6->text());
  listing.ShowImage = CheckBox2->isChecked();
  listing.ImageUrl = Bytes(Edit9->text());
  listing.TemplatePath = Bytes(Edit5->text());
  return listing;
}

void TForm1::SpeedButton3Click() {
  const QString link = Edit7->text();
  if (!link.isEmpty()) {
    const int countBefore = ComboBox1->count();
    const bool noneSelected = ComboBox1->currentIndex() < 0;
    const QString shownText = ComboBox1->currentText();
    ComboBox1->addItem(link);
    if (ComboBox1->count() == countBefore) {
      throw std::runtime_error("Unable to insert a line");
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
  if (index < 0) {
    return;
  }
  ComboBox1->removeItem(index);
  // The text part showed the removed entry; no other entry becomes selected in its place.
  ComboBox1->setCurrentIndex(-1);
}

void TForm1::DeselectLinkKeepingText() {
  // Once the seller edits the text part it no longer shows the chosen entry, so "Delete" must
  // not remove that entry any more.
  QLineEdit* edit = ComboBox1->lineEdit();
  const QString text = edit->text();
  const int cursor = edit->cursorPosition();
  ComboBox1->setCurrentIndex(-1);
  edit->setText(text);
  edit->setCursorPosition(cursor);
}

void TForm1::SpeedButton1Click() {
  if (OpenDialog1->exec() != QDialog::Accepted) {
    return;
  }
  const QStringList files = OpenDialog1->selectedFiles();
  if (!files.isEmpty()) {
    Edit5->setText(QDir::toNativeSeparators(QFileInfo(files.first()).absoluteFilePath()));
  }
}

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
  const bidquill::TListing listing = GatherListing();
  const bidquill::MessageSink showError = [this](const std::string& message) {
    ShowError(message);
  };
  const bidquill::MessageSink showSource = [this](const std::string& page) {
    if (Form2 != nullptr) {
      Form2->ShowSource(page);
    }
  };
  if (OutputFolder.empty()) {
    bidquill::BuildPage(listing, showError, showSource);
  } else {
    bidquill::BuildPageInFolder(listing, showError, showSource, OutputFolder);
  }
}

void TForm1::CHButton2Click() {
  close();
}
