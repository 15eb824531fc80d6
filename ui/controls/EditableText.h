#pragma once

#include <algorithm>
#include <deque>
#include <utility>

#include <QString>
#include <QStringView>

#include "ui/controls/SourceText.h"

namespace bidquill {

// A SourceText with a cursor, a selection and the edits of an editor: moving by characters,
// words, lines and pages, typing over the selection, deleting, and undoing and redoing edits.
// Positions never fall between the two halves of a character outside the Basic Multilingual
// Plane. Up and down keep the column, counted in code units, that the cursor last moved to.
class EditableText {
 public:
  SourceText& Text() { return text_; }
  const SourceText& Text() const { return text_; }

  qint64 Cursor() const { return cursor_; }
  qint64 Anchor() const { return anchor_; }
  bool HasSelection() const { return cursor_ != anchor_; }
  qint64 SelectionStart() const { return std::min(cursor_, anchor_); }
  qint64 SelectionEnd() const { return std::max(cursor_, anchor_); }
  QString SelectedText() const { return text_.Text(SelectionStart(), SelectionEnd()); }

  // Puts the cursor at a position; `select` keeps the anchor where it is.
  void MoveTo(qint64 position, bool select);
  void Select(qint64 anchor, qint64 cursor);
  void SelectAll() { Select(0, text_.Size()); }

  // Where the cursor goes from a position.
  qint64 NextCharacter(qint64 position) const;
  qint64 PreviousCharacter(qint64 position) const;
  qint64 NextWord(qint64 position) const;
  qint64 PreviousWord(qint64 position) const;
  // The word around a position: letters, digits and underscores, or else the one character.
  std::pair<qint64, qint64> WordAround(qint64 position) const;

  // Moves the cursor lines down (up when negative), keeping the column it last moved to.
  void MoveLines(qint64 lines, bool select);

  // Puts text whose line breaks are all '\n' in place of the selection.
  void Type(QStringView text);
  // Deletes the selection, or else the character before or after the cursor, or the word.
  void DeleteBackward();
  void DeleteForward();
  void DeleteWordBackward();
  void DeleteWordForward();

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  void Undo();
  void Redo();

 private:
  // The text, cursor and anchor before or after an edit.
  struct State {
    SourceText::Pieces pieces;
    qint64 cursor = 0;
    qint64 anchor = 0;
  };
  State Now() const;
  void Apply(State state);
  // Remembers the text before an edit of this kind: typing goes on in one step as long as the
  // cursor stays where the last typing left it.
  void BeginEdit(bool typing);
  void Replace(qint64 from, qint64 to, QStringView text);
  // The position, moved off the second half of a character.
  qint64 OnCharacter(qint64 position) const;
  void NoteColumn();

  SourceText text_;
  qint64 cursor_ = 0;
  qint64 anchor_ = 0;
  qint64 column_ = 0;  // the column up and down keep
  std::deque<State> undo_;
  std::deque<State> redo_;
  qint64 typingEnd_ = -1;  // where the last typing left the cursor, while it may go on
};

}  // namespace bidquill
