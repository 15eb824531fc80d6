#include "ui/windows/PageCheckWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/TextConversion.h"
#include "ui/controls/CHButton.h"
#include "ui/controls/ClearPlacing.h"
#include "ui/controls/WindowFont.h"
#include "ui/controls/WindowPlacing.h"

namespace bidquill {
namespace {

// "1st", "2nd", "3rd", "4th", ..., "11th", "12th", "13th", "21st".
QString Ordinal(std::size_t number) {
  const std::size_t lastTwo = number % 100;
  const char* suffix = "th";
  if (lastTwo < 11 || lastTwo > 13) {
    suffix = number % 10 == 1 ? "st" : number % 10 == 2 ? "nd" : number % 10 == 3 ? "rd" : "th";
  }
  return QString::number(number) + QLatin1String(suffix);
}

}  // namespace

QString OriginName(const Finding& finding) {
  const std::optional<FindingField> field = FieldOf(finding);
  if (!field) {
    return QStringLiteral("template");
  }
  QString name = QString::fromLatin1(field->shownAs.data(), field->shownAs.size());
  if (field->link) {
    name += QStringLiteral(", ") + Ordinal(finding.origin.link + 1);
  }
  return name;
}

QString FindingLine(const Finding& finding) {
  return QStringLiteral("%1:%2  %3  %4  (%5)")
      .arg(finding.begin.line)
      .arg(finding.begin.column)
      .arg(QLatin1String(SeverityName(finding.severity)), SystemText(finding.message),
           OriginName(finding));
}

}  // namespace bidquill

TPageCheckWindow::TPageCheckWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("PageCheck"));
  setWindowTitle(QStringLiteral("Page Check"));
  setFont(bidquill::WindowFont());
  // It comes up beside the source window while the seller works there.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(560, 180);

  FindingsText = new QPlainTextEdit(this);
  FindingsText->setObjectName(QStringLiteral("FindingsText"));
  FindingsText->setReadOnly(true);
  FindingsText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  FindingsText->setLineWrapMode(QPlainTextEdit::NoWrap);
  FindingsText->installEventFilter(this);
  FindingsText->viewport()->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(FindingsText);
}

void TPageCheckWindow::ShowFindings(std::vector<bidquill::Finding> findings, QWidget& beside,
                                    const QWidget* mainWindow) {
  findings_ = std::move(findings);
  mainWindow_ = mainWindow;
  if (findings_.empty()) {
    FindingsText->clear();
    hide();
    return;
  }
  QStringList lines;
  for (const bidquill::Finding& finding : findings_) {
    lines << bidquill::FindingLine(finding);
  }
  FindingsText->setPlainText(lines.join(u'\n'));
  if (beside_ != &beside) {
    beside_ = &beside;
    beside.installEventFilter(this);
  }
  if (isHidden()) {
    PlaceBeside(beside);
  }
  show();
  raise();
}

bool TPageCheckWindow::eventFilter(QObject* watched, QEvent* event) {
  // It keeps its place beside the window as that window moves, also when the window manager
  // frames a window just shown and so moves it.
  if (watched == beside_ && isVisible() &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    PlaceBeside(*beside_);
  }
  if (watched == FindingsText->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* click = static_cast<QMouseEvent*>(event);
    ChooseLine(FindingsText->cursorForPosition(click->position().toPoint()).blockNumber());
    return true;
  }
  if (watched == FindingsText && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ChooseLine(FindingsText->textCursor().blockNumber());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TPageCheckWindow::ChooseLine(int line) {
  if (line >= 0 && static_cast<std::size_t>(line) < findings_.size()) {
    emit FindingChosen(findings_[static_cast<std::size_t>(line)]);
  }
}

void TPageCheckWindow::keyPressEvent(QKeyEvent* event) {
  // Escape does what closing does: the window hides.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Beside the window, frames included, always on its screen: to its right, or else to its left,
// below or above it, where it covers neither that window nor the main window; where the screen
// has no room for that, beside the main window or in a corner of the screen, wherever it covers
// least of the window it is beside, then of the main window's command buttons, then of the main
// window.
void TPageCheckWindow::PlaceBeside(const QWidget& window) {
  const QRect other = window.geometry().marginsAdded(bidquill::ExpectedFrameMargins(window));
  const QRect screen = window.screen()->availableGeometry();
  const QMargins margins = bidquill::ExpectedFrameMargins(*this);
  const QSize outer = size().grownBy(margins);
  std::vector<QPoint> candidates = bidquill::PlacesBeside(other, outer);
  std::vector<QRect> keepInView{other};
  if (mainWindow_ != nullptr) {
    const QRect main =
        mainWindow_->geometry().marginsAdded(bidquill::ExpectedFrameMargins(*mainWindow_));
    QRect buttons;
    for (const TCHButton* button : mainWindow_->findChildren<TCHButton*>()) {
      buttons |= QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    }
    for (const auto& more :
         {bidquill::PlacesBeside(main, outer), bidquill::ScreenCorners(screen, outer)}) {
      candidates.insert(candidates.end(), more.begin(), more.end());
    }
    keepInView.push_back(buttons);
    keepInView.push_back(main);
  }
  const QPoint at = bidquill::LeastCoveringPlace(outer, screen, candidates, keepInView);
  setGeometry(QRect(at + QPoint(margins.left(), margins.top()), size()));
}
