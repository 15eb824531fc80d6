#include "ui/windows/Unit2.h"

#include <utility>

#include <QAction>
#include <QFrame>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QShortcut>

#include "app/ErrorDisplay.h"
#include "app/PageDecoder.h"
#include "ui/controls/CHButton.h"
#include "ui/controls/ClearPlacing.h"
#include "ui/controls/Placing.h"
#include "ui/controls/SourceView.h"
#include "ui/controls/WindowFont.h"
#include "ui/controls/WindowPlacing.h"
#include "ui/windows/PageCheckWindow.h"

namespace {

// Where the window opens when it leaves the main window in view there (frame included).
constexpr QPoint kStartPlace(219, 170);

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Source Code"));
  setFont(bidquill::WindowFont());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  // Closing only hides the window; it lives as long as the program and never ends it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_QuitOnClose, false);
  // The client area an outer size of 707 x 400 leaves inside a standard frame. The controls have
  // fixed places and sizes, with no layout, so they stay where they are when the window is resized.
  resize(699, 373);
  move(kStartPlace);

  using bidquill::Place;
  Bevel1 = Place<QFrame>(this, "Bevel1", 0, 0, 697, 337);
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

  // Lines never wrap; Tab moves on to the buttons instead of typing a tab.
  Memo1 = Place<TSourceView>(this, "Memo1", 8, 8, 681, 321);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  CHButton2 = bidquill::PlaceCommandButton(this, "CHButton2", 368, 344, 97, 25, "Copy");
  bidquill::ConnectHandler(CHButton2, &TCHButton::OnClick, this, &TForm2::CHButton2Click);
  CHButton1 = bidquill::PlaceCommandButton(this, "CHButton1", 232, 344, 99, 25, "Select All");
  bidquill::ConnectHandler(CHButton1, &TCHButton::OnClick, this, &TForm2::CHButton1Click);

  setTabOrder(Memo1, CHButton2);
  setTabOrder(CHButton2, CHButton1);
  Memo1->setFocus();

  OpenInBrowserKey = new QShortcut(QKeySequence(Qt::Key_F12), this);
  OpenInBrowserKey->setObjectName(QStringLiteral("OpenInBrowserKey"));
  bidquill::ConnectHandler(OpenInBrowserKey, &QShortcut::activated, this, &TForm2::OpenInBrowser);
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo1, &TSourceView::customContextMenuRequested, this, &TForm2::Memo1ContextPopup);

  PageCheck = new TPageCheckWindow(this);
  connect(PageCheck, &TPageCheckWindow::FindingChosen, this,
          [this](const bidquill::Finding& finding) { SelectSpot(finding.begin, finding.end); });
}

void TForm2::ShowSource(std::shared_ptr<const std::string> page) {
  Memo1->Load([page = std::move(page)] { return std::make_unique<bidquill::PageDecoder>(page); });
  if (!placed_ && MainWindow != nullptr && isHidden()) {
    PlaceClearOfMainWindow();
  }
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TForm2::ShowSource(const std::string& page) {
  ShowSource(std::make_shared<const std::string>(page));
}

void TForm2::ShowChecked(std::shared_ptr<const std::string> page,
                         std::vector<bidquill::Finding> findings) {
  if (!beforeBuild_) {
    beforeBuild_ = current_;
    beforeBuild_->visible = isVisible();
  }
  current_ = {std::move(findings), true};
  ShowSource(std::move(page));
  PageCheck->ShowFindings(current_.findings, *this, MainWindow);
}

void TForm2::TakeBackPage() {
  if (!beforeBuild_) {
    return;
  }
  current_ = std::move(*beforeBuild_);
  beforeBuild_.reset();
  Memo1->TakeBack();
  if (current_.visible) {
    PageCheck->ShowFindings(current_.findings, *this, MainWindow);
  } else {
    hide();
  }
}

void TForm2::PageSaved(const std::filesystem::path& file, bool saved) {
  beforeBuild_.reset();
  Memo1->KeepLoaded();
  preview_.Built(file, saved);
}

// The rule: the window opens at its start place where that, frame included, covers nothing of
// the main window. Else it goes beside the main window, to its right, left, below or above it,
// where it fits on the screen whole; where the screen has no room for it on any side, it goes to
// whichever of those places, pushed onto the screen, or of the screen's corners covers least of
// the main window's command buttons ("Build Page" and "Exit"), then least of the main window.
void TForm2::PlaceClearOfMainWindow() {
  placed_ = true;
  const QSize frame = size().grownBy(bidquill::ExpectedFrameMargins(*this));
  const QRect main = MainWindow->frameGeometry();
  QRect buttons;
  for (const TCHButton* button : MainWindow->findChildren<TCHButton*>()) {
    buttons |= QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
  }
  const QRect screen = MainWindow->screen()->availableGeometry();
  std::vector<QPoint> candidates{kStartPlace};
  for (const auto& more :
       {bidquill::PlacesBeside(main, frame), bidquill::ScreenCorners(screen, frame)}) {
    candidates.insert(candidates.end(), more.begin(), more.end());
  }
  move(bidquill::LeastCoveringPlace(frame, screen, candidates, {buttons, main}));
}

void TForm2::SelectSpot(bidquill::TextPosition begin, bidquill::TextPosition end) {
  // The window counts lines and columns from 0.
  Memo1->SelectLinesAndColumns(
      static_cast<qint64>(begin.line) - 1, static_cast<qint64>(begin.column) - 1,
      static_cast<qint64>(end.line) - 1, static_cast<qint64>(end.column) - 1);
  show();
  raise();
  activateWindow();
  Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm2::OpenInBrowser() {
  preview_.Open();
}

void TForm2::Memo1ContextPopup(const QPoint& at) {
  QMenu* menu = Memo1->createStandardContextMenu(at);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addSeparator();
  QAction* open = menu->addAction(QStringLiteral("Open in Browser"));
  open->setObjectName(QStringLiteral("OpenInBrowser"));
  open->setShortcut(OpenInBrowserKey->key());
  bidquill::ConnectHandler(open, &QAction::triggered, this, &TForm2::OpenInBrowser);
  menu->popup(Memo1->viewport()->mapToGlobal(at));
}

void TForm2::keyPressEvent(QKeyEvent* event) {
  // Escape does what closing does: the window hides.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TForm2::hideEvent(QHideEvent* event) {
  // The findings belong with the page: closing the source window closes their window too.
  if (!event->spontaneous()) {
    PageCheck->hide();
  }
  QWidget::hideEvent(event);
}

void TForm2::CHButton1Click() {
  Memo1->setFocus(Qt::OtherFocusReason);
  Memo1->selectAll();
}

void TForm2::CHButton2Click() {
  // Without a selection the clipboard keeps what it had.
  Memo1->copy();
}
