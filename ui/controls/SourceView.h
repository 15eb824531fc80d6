#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>

#include "ui/controls/EditableText.h"
#include "ui/controls/SourceLoader.h"
#include "ui/controls/TextSource.h"

class QMenu;
class QTextLayout;

// An editable, unwrapped multi-line text box for a text of any size, such as a page of a
// gigabyte, that never keeps the GUI thread busy for long. It draws only the lines in view, over
// a text whose lines are found through an index (see SourceText); the text is read off the GUI
// thread (see SourceLoader), and what is read shows at once while the rest is read. A text that
// is still being read can be scrolled, selected and copied, but not edited.
//
// Lines end at CR LF, a lone CR, a lone LF and U+2029, and are held and copied with '\n' for each
// break. The vertical scroll bar counts lines; the horizontal one counts characters, since only
// the lines in view are ever measured.
class TSourceView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TSourceView(QWidget* parent = nullptr);
  ~TSourceView() override;

  // Makes a source of the text to show, from its start, each time it is called.
  using SourceMaker = std::function<std::unique_ptr<bidquill::TextSource>()>;

  // Shows the text a source gives in place of the text shown, and keeps the text shown so far
  // until the next Load or KeepLoaded, for TakeBack. A load under way stops first.
  void Load(SourceMaker source);
  // Stops the load under way and shows again, as it was, the text shown before the last Load; a
  // text that had not been read whole by then (it could not be edited yet) is read again.
  void TakeBack();
  // Forgets the text shown before the last Load.
  void KeepLoaded();
  bool IsLoading() const { return loader_.IsLoading(); }

  QString toPlainText() const { return Text().Text(); }
  qint64 LineCount() const { return Text().LineCount(); }
  qint64 CursorPosition() const { return shown_->text.Cursor(); }
  qint64 SelectionStart() const { return shown_->text.SelectionStart(); }
  qint64 SelectionEnd() const { return shown_->text.SelectionEnd(); }
  QString SelectedText() const { return shown_->text.SelectedText(); }
  bool isReadOnly() const { return false; }
  bool IsUndoAvailable() const { return shown_->text.CanUndo(); }

  // Selects from anchor to cursor and scrolls the cursor into view.
  void Select(qint64 anchor, qint64 cursor);
  // Selects from one line and column to another, both counted from 0, a column being a
  // character (one outside the Basic Multilingual Plane too); a line past the last one is the
  // last one. Lines still being read are selected once they are read.
  void SelectLinesAndColumns(qint64 line, qint64 column, qint64 endLine, qint64 endColumn);
  // The first line in view.
  qint64 FirstVisibleLine() const;

  // Undo, Redo, Cut, Copy, Paste, Delete and Select All, as the standard text boxes offer them.
  QMenu* createStandardContextMenu(const QPoint& at = {});

 public slots:
  void selectAll();
  // Copies the selection to the clipboard, as plain text with '\n' for each line break. A
  // selection that reaches the end of a text still being read is copied once it is read.
  void copy();
  void cut();
  void paste();
  void undo();
  void redo();

 signals:
  // The text was replaced or edited.
  void textChanged();
  // The whole text has been read.
  void Loaded();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  // A text with where the view stood in it.
  struct Shown {
    bidquill::EditableText text;
    int top = 0;   // the first line in view
    int left = 0;  // the first column in view
    // While the text is being read: makes a source to read it again from the start.
    SourceMaker source;
  };
  // The part of a line in view, laid out.
  struct VisibleLine {
    qint64 start = 0;  // of the line
    qint64 end = 0;
    qint64 from = 0;  // the part laid out
    qint64 to = 0;
    std::unique_ptr<QTextLayout> layout;
  };

  const bidquill::SourceText& Text() const { return shown_->text.Text(); }
  VisibleLine LayOut(qint64 line) const;
  int LineHeight() const;
  int VisibleLines() const;
  int VisibleColumns() const;
  qint64 PositionAt(QPoint point) const;
  qint64 PositionOf(qint64 line, qint64 column) const;
  bool CanEdit() const { return !IsLoading(); }

  void StartReading();
  void TakeBatch();
  void ShowNewText();
  void UpdateScrollBars();
  void EnsureCursorVisible();
  void CursorMoved();
  void Edited();
  void ApplyPendingSpot();
  // The cursor moved by hand: what waited for the rest of the text no longer does.
  void ForgetWaitingCommands();
  bool HandleMove(QKeyEvent* event);
  bool HandleEdit(QKeyEvent* event);
  void DragTo(QPoint point);
  void RestartBlink();

  std::shared_ptr<Shown> shown_;
  std::shared_ptr<Shown> previous_;  // shown before the last Load, until KeepLoaded
  bool followEnd_ = false;           // the cursor stays at the end while the rest is read
  bool copyWhenLoaded_ = false;      // a copy waits for the rest of the text
  struct Spot {
    qint64 line, column, endLine, endColumn;
  };
  std::optional<Spot> pendingSpot_;
  bool dragging_ = false;
  QPoint dragPoint_;
  QBasicTimer dragScroll_;
  QBasicTimer blink_;
  QElapsedTimer scrollBarsSet_;  // since the scroll bars last followed the text
  bool cursorOn_ = true;
  bidquill::SourceLoader loader_;  // last: its threads end before the texts go
};
