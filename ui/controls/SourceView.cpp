/*
 * Shows and edits a text by laying out just the lines in view, while a loader may still be adding
 * to its end. Load sets the present text aside for TakeBack and starts the reader, whose batches
 * TakeBatch appends. The scroll bars count lines and code units, not pixels; LayOut and PositionAt
 * convert between these and the screen. Edits change the text in shown_ and then call Edited,
 * which refreshes ranges, cursor and listeners. Commands that need text not yet read wait in
 * followEnd_, copyWhenLoaded_ and pendingSpot_.
 */
#include "ui/controls/SourceView.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

#include "ui/controls/LineBreaks.h"

namespace {

// Room between the frame and the text, as the standard text boxes leave.
constexpr int kMargin = 4;
// Tabs stop every 80 pixels, as in the standard text boxes.
constexpr qreal kTabStop = 80;
// How often a drag beyond the edge of the view scrolls it.
constexpr int kDragScrollMs = 50;
// A copy of more characters than this shows the wait cursor.
constexpr qint64 kLargeCopy = qint64{1} << 22;
// How often the scroll bars follow a text being read.
constexpr qint64 kScrollBarsEveryMs = 200;

// Scroll bars take an int, while lines and columns are counted in 64 bits. A negative value
// becomes 0: 10 lines in a view of 30 would otherwise give a range that ends at -20.
int ToInt(qint64 value) {
  return static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX));
}

}  // namespace

TSourceView::TSourceView(QWidget* parent)
    : QAbstractScrollArea(parent), shown_(std::make_shared<Shown>()) {
  setFocusPolicy(Qt::StrongFocus);
  // Without this attribute the widget gets no input method events.
  setAttribute(Qt::WA_InputMethodEnabled);
  // paintEvent draws no background of its own: Qt fills the viewport with the base colour first,
  // which also wipes out the text painted before.
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(1);
  connect(&loader_, &bidquill::SourceLoader::Ready, this, &TSourceView::TakeBatch);
  UpdateScrollBars();
}

TSourceView::~TSourceView() = default;

// Loading and taking back.

void TSourceView::Load(SourceMaker source) {
  loader_.Stop();
  // One earlier text is kept at most, so the one set aside by the load before is given up here.
  if (previous_ != nullptr) {
    loader_.FreeLater(std::move(previous_));
  }
  // The place is stored with the text, so that TakeBack can show it where it was left. This must
  // come before shown_ is moved from.
  shown_->top = verticalScrollBar()->value();
  shown_->left = horizontalScrollBar()->value();
  previous_ = std::move(shown_);
  shown_ = std::make_shared<Shown>();
  // The source stays here until the text has been read whole. TakeBack takes a source that is
  // still set as the sign that the reading was cut short.
  shown_->source = std::move(source);
  StartReading();
}

void TSourceView::StartReading() {
  ForgetWaitingCommands();
  // Set before the reading starts, because a text of one part is complete within the TakeBatch
  // below, which puts the I-beam back.
  viewport()->setCursor(Qt::BusyCursor);
  loader_.Start(shown_->source());
  // Start has read the first part already, so it is taken now instead of waiting for the queued
  // Ready. For a text of one part, Loaded is thus emitted before textChanged.
  TakeBatch();
  ShowNewText();
}

void TSourceView::TakeBack() {
  // Stopping also empties the batch, so a Ready call still queued cannot add parts of the text
  // given up to the one taken back.
  loader_.Stop();
  if (previous_ == nullptr) {
    return;
  }
  loader_.FreeLater(std::move(shown_));
  shown_ = std::move(previous_);
  if (shown_->source != nullptr) {
    // Stopped before it was read whole, when the last Load came: read from the start again.
    shown_->text = bidquill::EditableText();
    shown_->top = shown_->left = 0;
    StartReading();
    return;
  }
  ForgetWaitingCommands();
  viewport()->setCursor(Qt::IBeamCursor);
  ShowNewText();
}

// Gives up the way back: a later TakeBack finds no earlier text and leaves the present one in
// view.
void TSourceView::KeepLoaded() {
  if (previous_ != nullptr) {
    loader_.FreeLater(std::move(previous_));
  }
}

void TSourceView::ShowNewText() {
  // The ranges come first, since a scroll bar clamps a new value to the range it has at that
  // moment.
  UpdateScrollBars();
  verticalScrollBar()->setValue(shown_->top);
  horizontalScrollBar()->setValue(shown_->left);
  viewport()->update();
  emit textChanged();
}

// May find the batch empty: StartReading takes the first one directly, and the Ready call queued
// for it arrives afterwards.
void TSourceView::TakeBatch() {
  bidquill::SourceLoader::Batch batch = loader_.Take();
  bidquill::EditableText& text = shown_->text;
  const qint64 linesBefore = text.Text().LineCount();
  for (auto& chunk : batch.chunks) {
    text.Text().Append(std::move(chunk));
  }
  // The loader's figure covers the whole text read so far, including lines that run across chunks.
  text.Text().NoteLineLength(batch.longestLine);
  if (followEnd_) {
    text.MoveTo(text.Text().Size(), true);
  }
  // What is in view changes only while the view reaches the end of the text read so far; the
  // scroll bars follow the rest of a long read a few times a second, not at every part.
  if (!batch.chunks.empty() && FirstVisibleLine() + VisibleLines() >= linesBefore - 1) {
    viewport()->update();
  }
  if (batch.complete ||
      (!batch.chunks.empty() &&
       (!scrollBarsSet_.isValid() || scrollBarsSet_.elapsed() >= kScrollBarsEveryMs))) {
    UpdateScrollBars();
  }
  ApplyPendingSpot();
  if (batch.complete) {
    // What the text was read from goes, off the GUI thread: a page of a gigabyte takes a while.
    loader_.FreeLater(std::make_shared<SourceMaker>(std::exchange(shown_->source, nullptr)));
    viewport()->setCursor(Qt::IBeamCursor);
    followEnd_ = false;
    emit Loaded();
    // Read after the listeners of Loaded have run: if one of them selects something else or starts
    // a load, the waiting copy has been cancelled.
    if (std::exchange(copyWhenLoaded_, false)) {
      copy();
    }
  }
}

// Geometry.

int TSourceView::LineHeight() const {
  return std::max(1, fontMetrics().height());
}

int TSourceView::VisibleLines() const {
  // Counts whole lines, so one cut off by the bottom edge is left out: a view 300 high with lines
  // of 16 gives 296 / 16 = 18.
  return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

int TSourceView::VisibleColumns() const {
  // An estimate from the average character; where exact widths matter, the text itself is
  // measured.
  return std::max(1,
                  (viewport()->width() - kMargin) / std::max(1, fontMetrics().averageCharWidth()));
}

qint64 TSourceView::FirstVisibleLine() const {
  return verticalScrollBar()->value();
}

void TSourceView::UpdateScrollBars() {
  // Restarts the clock that TakeBatch checks, so its interval runs from the last refresh, whatever
  // caused that.
  scrollBarsSet_.start();
  const int lines = VisibleLines();
  verticalScrollBar()->setRange(0, ToInt(Text().LineCount() - lines));
  verticalScrollBar()->setPageStep(lines);
  const int columns = VisibleColumns();
  // The 2 leaves room for two columns beyond the end of the longest line: a length of 200 with 80
  // columns in view scrolls as far as 122.
  horizontalScrollBar()->setRange(0, ToInt(Text().LongestLine() - columns + 2));
  horizontalScrollBar()->setPageStep(columns);
}

// Lays out the part of one line that can be in view, so that the cost depends on the width of the
// view and not on the length of the line. Offsets in the layout count from visible.from, which
// callers add or subtract.
TSourceView::VisibleLine TSourceView::LayOut(qint64 line) const {
  const bidquill::SourceText& text = Text();
  VisibleLine visible;
  visible.start = text.LineStart(line);
  visible.end = text.LineEnd(line);
  visible.from = std::min(visible.start + horizontalScrollBar()->value(), visible.end);
  if (visible.from > visible.start && text.At(visible.from).isLowSurrogate()) {
    --visible.from;  // the whole character, not its second half
  }
  // As many characters as the narrowest could fill the view with.
  visible.to = std::min(visible.end, visible.from + viewport()->width() / 2 + 16);
  QString shown = text.Text(visible.from, visible.to);
  // A line separator would end the one line laid out.
  shown.replace(QChar::LineSeparator, QLatin1Char(' '));
  // The replacement above swaps one code unit for another, so offsets in the layout still match
  // those in the text.
  visible.layout = std::make_unique<QTextLayout>(shown, font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(kTabStop);
  visible.layout->setTextOption(option);
  visible.layout->beginLayout();
  QTextLine textLine = visible.layout->createLine();
  if (textLine.isValid()) {
    textLine.setLineWidth(1e9);
    textLine.setPosition(QPointF(0, 0));
  }
  visible.layout->endLayout();
  return visible;
}

qint64 TSourceView::PositionAt(QPoint point) const {
  // Above the margin the row is -1, so that a drag to the top edge reaches the line before the
  // view; plain division would truncate (2 - 4) / 16 to 0. A y of 40 with lines of 16 gives 36 /
  // 16 = 2.
  const qint64 row = point.y() < kMargin ? -1 : (point.y() - kMargin) / LineHeight();
  const qint64 line = std::clamp<qint64>(FirstVisibleLine() + row, 0, Text().LineCount() - 1);
  const VisibleLine visible = LayOut(line);
  const QTextLine textLine = visible.layout->lineAt(0);
  if (!textLine.isValid()) {
    return visible.from;
  }
  return visible.from + textLine.xToCursor(point.x() - kMargin);
}

qint64 TSourceView::PositionOf(qint64 line, qint64 column) const {
  const bidquill::SourceText& text = Text();
  // Numbers out of range are accepted: the line moves to the nearest one there is, and a column
  // too large ends at the line's end.
  line = std::clamp<qint64>(line, 0, text.LineCount() - 1);
  qint64 at = text.LineStart(line);
  const qint64 end = text.LineEnd(line);
  // Characters counted a stretch at a time, a surrogate pair as one.
  while (column > 0 && at < end) {
    // A long line is not copied whole: the reading ends with the stretch in which the column is
    // reached.
    const QString stretch = text.Text(at, std::min(end, at + 65536));
    qsizetype i = 0;
    for (; column > 0 && i < stretch.size(); --column) {
      // For an emoji of two code units followed by "a", column 1 lies 2 code units into the line
      // and column 2 lies 3.
      i += stretch[i].isHighSurrogate() && i + 1 < stretch.size() ? 2 : 1;
    }
    at += i;
  }
  return std::min(at, end);
}

// Painting.

void TSourceView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const bidquill::SourceText& text = Text();
  const bidquill::EditableText& editing = shown_->text;
  const qint64 selectionStart = editing.SelectionStart();
  const qint64 selectionEnd = editing.SelectionEnd();
  const bool showCursor = hasFocus() && cursorOn_;
  const int lineHeight = LineHeight();
  const qint64 first = FirstVisibleLine();
  for (qint64 line = first, y = kMargin; line < text.LineCount() && y < viewport()->height();
       ++line, y += lineHeight) {
    const VisibleLine visible = LayOut(line);
    const QPointF origin(kMargin, static_cast<qreal>(y));
    QList<QTextLayout::FormatRange> selections;
    // The selection is cut to the stretch laid out and made relative to it: 95 to 130 over a
    // stretch from 100 to 120 gives start 0 and length 20.
    if (selectionStart < visible.to && selectionEnd > visible.from) {
      QTextLayout::FormatRange range;
      range.start = static_cast<int>(std::max(selectionStart, visible.from) - visible.from);
      range.length =
          static_cast<int>(std::min(selectionEnd, visible.to) - visible.from) - range.start;
      range.format.setBackground(palette().brush(QPalette::Highlight));
      range.format.setForeground(palette().brush(QPalette::HighlightedText));
      selections << range;
    }
    painter.setPen(palette().color(QPalette::Text));
    visible.layout->draw(&painter, origin, selections);
    const QTextLine textLine = visible.layout->lineAt(0);
    // A selected line break shows as a selected space after the line.
    if (visible.to == visible.end && selectionStart <= visible.end && selectionEnd > visible.end &&
        textLine.isValid()) {
      const qreal x = kMargin + textLine.cursorToX(static_cast<int>(visible.to - visible.from));
      painter.fillRect(QRectF(x, y, fontMetrics().horizontalAdvance(QLatin1Char(' ')), lineHeight),
                       palette().brush(QPalette::Highlight));
    }
    const qint64 cursor = editing.Cursor();
    // The last test concerns lines shorter than the horizontal scroll position. Their layout
    // starts at the line's end, so a cursor there would otherwise be drawn at the left margin
    // although it is scrolled out of view.
    if (showCursor && cursor >= visible.from && cursor <= visible.to &&
        cursor >= visible.start + horizontalScrollBar()->value() - 1) {
      visible.layout->drawCursor(&painter, origin, static_cast<int>(cursor - visible.from), 1);
    }
  }
}

void TSourceView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TSourceView::scrollContentsBy(int, int) {
  // The deltas are in lines and code units, not pixels, so the contents cannot be shifted by them
  // and are painted again.
  viewport()->update();
}

void TSourceView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // Line height and average character width come from the font, and the scroll ranges and page
  // steps depend on both.
  if (event->type() == QEvent::FontChange) {
    UpdateScrollBars();
  }
}

// The cursor.

void TSourceView::ForgetWaitingCommands() {
  followEnd_ = false;
  copyWhenLoaded_ = false;
  pendingSpot_.reset();
}

// Whatever waits for more text is dropped here, so a caller that wants such a flag must set it
// after this call.
void TSourceView::Select(qint64 anchor, qint64 cursor) {
  ForgetWaitingCommands();
  shown_->text.Select(anchor, cursor);
  CursorMoved();
}

void TSourceView::SelectLinesAndColumns(qint64 line, qint64 column, qint64 endLine,
                                        qint64 endColumn) {
  // Drops an earlier request and the present selection; the cursor stays where it is until the
  // lines asked for have been read.
  Select(CursorPosition(), CursorPosition());
  pendingSpot_ = Spot{line, column, endLine, endColumn};
  ApplyPendingSpot();
}

void TSourceView::ApplyPendingSpot() {
  if (!pendingSpot_) {
    return;
  }
  const Spot spot = *pendingSpot_;
  // A line is whole once the break after it, or the end of the text, has been read.
  if (IsLoading() && Text().LineCount() - 1 <= std::max(spot.line, spot.endLine)) {
    return;
  }
  pendingSpot_.reset();
  shown_->text.Select(PositionOf(spot.line, spot.column), PositionOf(spot.endLine, spot.endColumn));
  CursorMoved();
}

void TSourceView::CursorMoved() {
  EnsureCursorVisible();
  RestartBlink();
  viewport()->update();
}

void TSourceView::EnsureCursorVisible() {
  const bidquill::SourceText& text = Text();
  const qint64 cursor = shown_->text.Cursor();
  const qint64 line = text.LineOf(cursor);
  const int lines = VisibleLines();
  QScrollBar* vertical = verticalScrollBar();
  if (line < vertical->value()) {
    vertical->setValue(ToInt(line));
  } else if (line >= vertical->value() + lines) {
    vertical->setValue(ToInt(line - lines + 1));
  }
  QScrollBar* horizontal = horizontalScrollBar();
  const qint64 column = cursor - text.LineStart(line);
  if (column < horizontal->value()) {
    // Goes a third of a view further left than needed, so that text before the cursor shows too:
    // column 100 with 90 columns in view scrolls to 70.
    horizontal->setValue(ToInt(column - VisibleColumns() / 3));
    return;
  }
  // Far enough to the left that the text up to the cursor fills two thirds of the view.
  const int room = viewport()->width() - 2 * kMargin;
  const QFontMetrics metrics = fontMetrics();
  const qint64 lineStart = text.LineStart(line);
  const qint64 from = lineStart + horizontal->value();
  // Holds the text from the left edge of the view to the cursor, but no more than four views of
  // columns, so that measuring stays quick in a very long line. If it was cut short, the sum below
  // misses the cursor, which is then taken to be beyond the right edge.
  const QString before = text.Text(std::max(from, cursor - 4 * qint64{VisibleColumns()}), cursor);
  if (from + before.size() == cursor && metrics.horizontalAdvance(before) <= room) {
    return;
  }
  qint64 left = cursor;
  int width = 0;
  for (qsizetype i = before.size(); i > 0 && width < room * 2 / 3; --i) {
    width += metrics.horizontalAdvance(before[i - 1]);
    --left;
  }
  // The range was reckoned with the average character width. Wide characters can need a left edge
  // beyond it, and setValue would then stop short.
  horizontal->setMaximum(std::max(horizontal->maximum(), ToInt(left - lineStart)));
  horizontal->setValue(ToInt(left - lineStart));
}

void TSourceView::RestartBlink() {
  cursorOn_ = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  // The flash time covers the cursor's being on and off, so the timer runs at half of it: 1000 ms
  // switches it every 500 ms. A time of 0 leaves the cursor on steadily.
  if (hasFocus() && flash > 0) {
    blink_.start(flash / 2, this);
  } else {
    blink_.stop();
  }
}

void TSourceView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blink_.timerId()) {
    cursorOn_ = !cursorOn_;
    // Only the line of the cursor is painted again.
    const qint64 row = Text().LineOf(CursorPosition()) - FirstVisibleLine();
    // The row equal to VisibleLines() counts too, as that line may show in part at the bottom
    // edge.
    if (row >= 0 && row <= VisibleLines()) {
      viewport()->update(0, kMargin + static_cast<int>(row) * LineHeight(), viewport()->width(),
                         LineHeight());
    }
  } else if (event->timerId() == dragScroll_.timerId()) {
    // A mouse held still sends no events, so the last point is used again for each scrolling step.
    DragTo(dragPoint_);
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

void TSourceView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartBlink();
  viewport()->update();
}

void TSourceView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blink_.stop();
  viewport()->update();
}

// Commands.

void TSourceView::selectAll() {
  Select(0, Text().Size());
  // Select All while the text is read selects the rest too.
  followEnd_ = IsLoading();
}

void TSourceView::copy() {
  // A selection that reaches the end of what has been read is copied by TakeBatch when the load is
  // complete. If followEnd_ is set, the selection has grown with the text by then.
  if (IsLoading() && SelectionEnd() == Text().Size() && shown_->text.HasSelection()) {
    copyWhenLoaded_ = true;
    return;
  }
  if (!shown_->text.HasSelection()) {
    return;  // the clipboard keeps what it had
  }
  // A selection of many megabytes takes a moment to copy: the pointer says so meanwhile.
  struct WaitCursor {
    bool shown;
    explicit WaitCursor(bool show) : shown(show) {
      if (shown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
      }
    }
    ~WaitCursor() {
      if (shown) {
        QApplication::restoreOverrideCursor();
      }
    }
  } const waiting(SelectionEnd() - SelectionStart() > kLargeCopy);
  QGuiApplication::clipboard()->setText(SelectedText());
}

void TSourceView::cut() {
  if (!CanEdit() || !shown_->text.HasSelection()) {
    return;
  }
  // The deletion takes the selection away, so the copy has to be made first.
  copy();
  shown_->text.DeleteBackward();
  Edited();
}

void TSourceView::paste() {
  const QString pasted = QGuiApplication::clipboard()->text();
  if (!CanEdit() || pasted.isEmpty()) {
    return;
  }
  // The text counts '\n' as its one kind of line break, so the breaks of the clipboard text are
  // converted before it goes in.
  shown_->text.Type(bidquill::WithPlainBreaks(pasted));
  Edited();
}

void TSourceView::undo() {
  if (CanEdit()) {
    shown_->text.Undo();
    Edited();
  }
}

void TSourceView::redo() {
  if (CanEdit()) {
    shown_->text.Redo();
    Edited();
  }
}

void TSourceView::Edited() {
  // The ranges must fit the changed text before CursorMoved scrolls to the cursor, or a value
  // beyond the old range would be clamped.
  UpdateScrollBars();
  CursorMoved();
  emit textChanged();
}

QMenu* TSourceView::createStandardContextMenu(const QPoint&) {
  auto* menu = new QMenu(this);
  // What is enabled is settled when the menu is built, so the editing commands test CanEdit again
  // when they are chosen.
  const bool hasSelection = shown_->text.HasSelection();
  const auto add = [&](const char* name, const QString& text, QKeySequence::StandardKey key,
                       bool enabled, void (TSourceView::*command)()) {
    QAction* action = menu->addAction(text, this, command);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    action->setEnabled(enabled);
  };
  add("edit-undo", tr("&Undo"), QKeySequence::Undo, CanEdit() && shown_->text.CanUndo(),
      &TSourceView::undo);
  add("edit-redo", tr("&Redo"), QKeySequence::Redo, CanEdit() && shown_->text.CanRedo(),
      &TSourceView::redo);
  menu->addSeparator();
  add("edit-cut", tr("Cu&t"), QKeySequence::Cut, CanEdit() && hasSelection, &TSourceView::cut);
  add("edit-copy", tr("&Copy"), QKeySequence::Copy, hasSelection, &TSourceView::copy);
  add("edit-paste", tr("&Paste"), QKeySequence::Paste,
      CanEdit() && !QGuiApplication::clipboard()->text().isEmpty(), &TSourceView::paste);
  QAction* remove = menu->addAction(tr("Delete"), this, [this] {
    if (CanEdit()) {
      shown_->text.DeleteForward();
      Edited();
    }
  });
  remove->setObjectName(QStringLiteral("edit-delete"));
  remove->setEnabled(CanEdit() && hasSelection);
  menu->addSeparator();
  add("select-all", tr("Select All"), QKeySequence::SelectAll, Text().Size() > 0,
      &TSourceView::selectAll);
  return menu;
}

// Keys.

bool TSourceView::event(QEvent* event) {
  // The keys the box handles are its own, not the window's shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting this event makes Qt send the key on as an ordinary key press, which keyPressEvent
    // then handles, instead of triggering a shortcut.
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // isPrint is false for half of a surrogate pair, so characters such as emoji need the second
    // test.
    const bool typing = !text.isEmpty() && (text[0].isPrint() || text[0].isSurrogate()) &&
                        !(key->modifiers() & Qt::ControlModifier);
    if (typing || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
        key->matches(QKeySequence::Paste) || key->matches(QKeySequence::SelectAll) ||
        key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
        key->key() == Qt::Key_Home || key->key() == Qt::Key_End || key->key() == Qt::Key_Left ||
        key->key() == Qt::Key_Right || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
        key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void TSourceView::keyPressEvent(QKeyEvent* event) {
  if (HandleMove(event) || HandleEdit(event)) {
    event->accept();
    return;
  }
  // Escape and the rest go on to the window.
  QAbstractScrollArea::keyPressEvent(event);
}

bool TSourceView::HandleMove(QKeyEvent* event) {
  bidquill::EditableText& text = shown_->text;
  const qint64 cursor = text.Cursor();
  const qint64 size = Text().Size();
  const qint64 line = Text().LineOf(cursor);
  const int page = VisibleLines();
  struct Move {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    std::function<void(bool select)> go;
  };
  // The position is captured by value: the character, word, line and document targets are worked
  // out while the table is built, before the key is matched.
  const auto to = [&](qint64 position) {
    return [&text, position](bool select) { text.MoveTo(position, select); };
  };
  const auto lines = [&](qint64 count) {
    return [&text, count](bool select) { text.MoveLines(count, select); };
  };
  const Move moves[] = {
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, to(text.NextCharacter(cursor))},
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
       to(text.PreviousCharacter(cursor))},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, to(text.NextWord(cursor))},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
       to(text.PreviousWord(cursor))},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, lines(1)},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, lines(-1)},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, lines(page)},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, lines(-page)},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine,
       to(Text().LineStart(line))},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, to(Text().LineEnd(line))},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, to(0)},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, to(size)},
  };
  for (const Move& move : moves) {
    const bool select = event->matches(move.select);
    if (select || event->matches(move.move)) {
      const bool toEnd = move.move == QKeySequence::MoveToEndOfDocument;
      const int top = verticalScrollBar()->value();
      ForgetWaitingCommands();
      move.go(select);
      followEnd_ = toEnd && IsLoading();
      // A page up or down takes the view along by a page.
      if (move.move == QKeySequence::MoveToNextPage) {
        verticalScrollBar()->setValue(top + page);
      } else if (move.move == QKeySequence::MoveToPreviousPage) {
        verticalScrollBar()->setValue(top - page);
      }
      CursorMoved();
      return true;
    }
  }
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
    return true;
  }
  if (event->matches(QKeySequence::Copy)) {
    copy();
    return true;
  }
  return false;
}

bool TSourceView::HandleEdit(QKeyEvent* event) {
  bidquill::EditableText& text = shown_->text;
  const auto edit = [&](auto change) {
    if (CanEdit()) {
      change();
      Edited();
    }
    // True even when editing is not allowed: the key counts as used and does not go on to the
    // window.
    return true;
  };
  if (event->matches(QKeySequence::Cut)) {
    cut();
    return true;
  }
  if (event->matches(QKeySequence::Paste)) {
    paste();
    return true;
  }
  if (event->matches(QKeySequence::Undo)) {
    undo();
    return true;
  }
  if (event->matches(QKeySequence::Redo)) {
    redo();
    return true;
  }
  if (event->matches(QKeySequence::DeleteStartOfWord)) {
    return edit([&] { text.DeleteWordBackward(); });
  }
  if (event->matches(QKeySequence::DeleteEndOfWord)) {
    return edit([&] { text.DeleteWordForward(); });
  }
  // Shift makes no difference here, while Backspace with Control or Alt is left to the other
  // tests.
  if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
    return edit([&] { text.DeleteBackward(); });
  }
  if (event->matches(QKeySequence::Delete)) {
    return edit([&] { text.DeleteForward(); });
  }
  if (event->matches(QKeySequence::InsertParagraphSeparator) ||
      event->matches(QKeySequence::InsertLineSeparator)) {
    return edit([&] { text.Type(u"\n"); });
  }
  const QString typed = event->text();
  if (!typed.isEmpty() && (typed[0].isPrint() || typed[0].isSurrogate()) &&
      !(event->modifiers() & Qt::ControlModifier)) {
    return edit([&] { text.Type(typed); });
  }
  return false;
}

void TSourceView::inputMethodEvent(QInputMethodEvent* event) {
  // Text still being composed is not put into the text; what the input method commits is.
  if (CanEdit() && !event->commitString().isEmpty()) {
    shown_->text.Type(bidquill::WithPlainBreaks(event->commitString()));
    Edited();
  }
  event->accept();
}

QVariant TSourceView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return CanEdit();
    case Qt::ImFont:
      return font();
    case Qt::ImCursorRectangle: {
      const qint64 line = Text().LineOf(CursorPosition()) - FirstVisibleLine();
      return QRect(kMargin, kMargin + static_cast<int>(line) * LineHeight(), 1, LineHeight());
    }
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// The mouse.

void TSourceView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const qint64 position = PositionAt(event->position().toPoint());
  const bool select = event->modifiers() & Qt::ShiftModifier;
  // With Shift the anchor stays and the selection stretches to the click. Without it both ends lie
  // at the click, an empty selection from which a drag can start.
  Select(select ? shown_->text.Anchor() : position, position);
  dragging_ = true;
}

void TSourceView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
    return;
  }
  dragPoint_ = event->position().toPoint();
  DragTo(dragPoint_);
  // Beyond the edge the view goes on scrolling while the mouse is held there.
  if (viewport()->rect().contains(dragPoint_)) {
    dragScroll_.stop();
  } else if (!dragScroll_.isActive()) {
    // Started just once per stay outside: starting it again at every mouse move would put off its
    // next step each time.
    dragScroll_.start(kDragScrollMs, this);
  }
}

void TSourceView::DragTo(QPoint point) {
  const QRect area = viewport()->rect();
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  if (point.y() < area.top()) {
    vertical->setValue(vertical->value() - 1);
  } else if (point.y() > area.bottom()) {
    vertical->setValue(vertical->value() + 1);
  }
  if (point.x() < area.left()) {
    horizontal->setValue(horizontal->value() - 1);
  } else if (point.x() > area.right()) {
    horizontal->setValue(horizontal->value() + 1);
  }
  // The point is moved to the nearest edge before it is looked up. In an area with y from 0 to
  // 299, a mouse at 350 scrolls down one line and then counts as 299.
  const QPoint inside(std::clamp(point.x(), area.left(), area.right()),
                      std::clamp(point.y(), area.top(), area.bottom()));
  shown_->text.MoveTo(PositionAt(inside), true);
  // CursorMoved is not called here, because its EnsureCursorVisible could scroll further than the
  // single step made above.
  RestartBlink();
  viewport()->update();
}

void TSourceView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = false;
    dragScroll_.stop();
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void TSourceView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  // The second press of a double click comes here and not to mousePressEvent, so dragging_ stays
  // false and moving the mouse does not change the selected word.
  const auto [from, to] = shown_->text.WordAround(PositionAt(event->position().toPoint()));
  Select(from, to);
}
