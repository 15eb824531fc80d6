/*
 * Keeps a cursor and an anchor over a text and turns movements and edits into changes of the
 * three. Typing and deleting both go through BeginEdit, which saves the state for undo, and then
 * Replace, which changes the text and drops the selection. Undo and Redo swap whole saved states
 * between two stacks. Positions are UTF-16 code units, so the movement functions take care not to
 * stop inside a surrogate pair.
 */
#include "ui/controls/EditableText.h"

#include <algorithm>
#include <utility>

namespace bidquill {
namespace {

// How many earlier texts undo can go back to.
constexpr std::size_t kUndoSteps = 100;
// How far a move by words looks: a word of many megabytes (a picture written into the page as
// data) is passed over a stretch at a time.
constexpr qint64 kWordReach = 4096;

// Surrogates count as word characters, so a scan does not stop between the halves of a pair.
bool IsWordCharacter(QChar character) {
  return character.isLetterOrNumber() || character == u'_' || character.isSurrogate();
}

bool IsBlank(QChar character) {
  return character != u'\n' && character.isSpace();
}

}  // namespace

qint64 EditableText::OnCharacter(qint64 position) const {
  position = std::clamp<qint64>(position, 0, text_.Size());
  // With a pair at 4 and 5, position 5 becomes 4. A lone surrogate is left as a character of its
  // own.
  if (position > 0 && position < text_.Size() && text_.At(position).isLowSurrogate() &&
      text_.At(position - 1).isHighSurrogate()) {
    --position;
  }
  return position;
}

qint64 EditableText::NextCharacter(qint64 position) const {
  if (position >= text_.Size()) {
    return text_.Size();
  }
  if (position + 1 < text_.Size() && text_.At(position).isHighSurrogate() &&
      text_.At(position + 1).isLowSurrogate()) {
    return position + 2;
  }
  return position + 1;
}

qint64 EditableText::PreviousCharacter(qint64 position) const {
  if (position <= 0) {
    return 0;
  }
  if (position >= 2 && text_.At(position - 1).isLowSurrogate() &&
      text_.At(position - 2).isHighSurrogate()) {
    return position - 2;
  }
  return position - 1;
}

// Passes the rest of the word and the blanks after it: in "foo  bar", 0 goes to 5. A line break is
// a stop of its own, and punctuation is passed one character at a time.
qint64 EditableText::NextWord(qint64 position) const {
  const qint64 end = std::min(text_.Size(), position + kWordReach);
  const QString ahead = text_.Text(position, end);
  qsizetype at = 0;
  if (at < ahead.size() && ahead[at] == u'\n') {
    return position + 1;
  }
  while (at < ahead.size() && IsWordCharacter(ahead[at])) {
    ++at;
  }
  while (at < ahead.size() && IsBlank(ahead[at])) {
    ++at;
  }
  // The reach may end inside a surrogate pair, so the result is moved off its second half.
  return at == 0 ? NextCharacter(position) : OnCharacter(position + at);
}

qint64 EditableText::PreviousWord(qint64 position) const {
  const qint64 begin = std::max<qint64>(0, position - kWordReach);
  const QString behind = text_.Text(begin, position);
  qsizetype at = behind.size();
  while (at > 0 && IsBlank(behind[at - 1])) {
    --at;
  }
  // Steps over a line break only when no blanks were passed first; from an indented position the
  // move stops at the start of the line instead.
  if (at == behind.size() && at > 0 && behind[at - 1] == u'\n') {
    return position - 1;
  }
  while (at > 0 && IsWordCharacter(behind[at - 1])) {
    --at;
  }
  return at == behind.size() ? PreviousCharacter(position) : OnCharacter(begin + at);
}

std::pair<qint64, qint64> EditableText::WordAround(qint64 position) const {
  const qint64 begin = std::max<qint64>(0, position - kWordReach);
  const qint64 end = std::min(text_.Size(), position + kWordReach);
  const QString around = text_.Text(begin, end);
  qsizetype from = position - begin;
  qsizetype to = from;
  while (from > 0 && IsWordCharacter(around[from - 1])) {
    --from;
  }
  while (to < around.size() && IsWordCharacter(around[to])) {
    ++to;
  }
  // No word character on either side: the range is the character after the position, or empty at
  // the end of the text.
  if (from == to) {
    return {position, NextCharacter(position)};
  }
  return {begin + from, begin + to};
}

void EditableText::MoveTo(qint64 position, bool select) {
  cursor_ = OnCharacter(position);
  if (!select) {
    anchor_ = cursor_;
  }
  NoteColumn();
}

void EditableText::Select(qint64 anchor, qint64 cursor) {
  anchor_ = OnCharacter(anchor);
  cursor_ = OnCharacter(cursor);
  NoteColumn();
}

void EditableText::MoveLines(qint64 lines, bool select) {
  const qint64 line = std::clamp<qint64>(text_.LineOf(cursor_) + lines, 0, text_.LineCount() - 1);
  const qint64 start = text_.LineStart(line);
  // column_ is left alone here, unlike in MoveTo: from column 10 through a line of 3 the cursor
  // shows at 3, and returns to 10 on the next long line.
  cursor_ = OnCharacter(std::min(start + column_, text_.LineEnd(line)));
  if (!select) {
    anchor_ = cursor_;
  }
}

void EditableText::NoteColumn() {
  column_ = cursor_ - text_.LineStart(text_.LineOf(cursor_));
}

EditableText::State EditableText::Now() const {
  return State{text_.Snapshot(), cursor_, anchor_};
}

void EditableText::Apply(State state) {
  text_.Restore(std::move(state.pieces));
  cursor_ = std::clamp<qint64>(state.cursor, 0, text_.Size());
  anchor_ = std::clamp<qint64>(state.anchor, 0, text_.Size());
  NoteColumn();
  // Typing after an undo or redo starts a step of its own.
  typingEnd_ = -1;
}

void EditableText::BeginEdit(bool typing) {
  // Typing "abc" without moving saves one state, taken before the "a". A selection, a cursor
  // elsewhere or a deletion in between starts a new step.
  if (!(typing && cursor_ == typingEnd_ && !HasSelection() && !undo_.empty())) {
    undo_.push_back(Now());
    if (undo_.size() > kUndoSteps) {
      undo_.pop_front();
    }
  }
  // The undone states follow from a text that this edit replaces, so they can no longer be redone.
  redo_.clear();
  typingEnd_ = -1;
}

void EditableText::Replace(qint64 from, qint64 to, QStringView text) {
  text_.Remove(from, to);
  text_.Insert(from, text);
  // Replacing 2 to 5 with two characters leaves cursor and anchor at 4.
  cursor_ = anchor_ = from + text.size();
  NoteColumn();
}

void EditableText::Type(QStringView text) {
  // Empty text still deletes a selection; without one there is nothing to save for undo.
  if (text.isEmpty() && !HasSelection()) {
    return;
  }
  BeginEdit(true);
  Replace(SelectionStart(), SelectionEnd(), text);
  // Set last, because BeginEdit clears it and Replace moves the cursor.
  typingEnd_ = cursor_;
}

void EditableText::DeleteBackward() {
  if (HasSelection()) {
    BeginEdit(false);
    Replace(SelectionStart(), SelectionEnd(), {});
  } else if (cursor_ > 0) {
    BeginEdit(false);
    Replace(PreviousCharacter(cursor_), cursor_, {});
  }
}

void EditableText::DeleteForward() {
  if (HasSelection()) {
    BeginEdit(false);
    Replace(SelectionStart(), SelectionEnd(), {});
  } else if (cursor_ < text_.Size()) {
    BeginEdit(false);
    Replace(cursor_, NextCharacter(cursor_), {});
  }
}

void EditableText::DeleteWordBackward() {
  if (!HasSelection()) {
    // The word becomes the selection before the state is saved, so undoing brings it back
    // selected. At the start of the text nothing gets selected and nothing is deleted.
    anchor_ = PreviousWord(cursor_);
  }
  DeleteBackward();
}

void EditableText::DeleteWordForward() {
  if (!HasSelection()) {
    anchor_ = NextWord(cursor_);
  }
  DeleteForward();
}

void EditableText::Undo() {
  if (undo_.empty()) {
    return;
  }
  // The present state must be saved before Apply overwrites it.
  redo_.push_back(Now());
  Apply(std::move(undo_.back()));
  undo_.pop_back();
}

void EditableText::Redo() {
  if (redo_.empty()) {
    return;
  }
  undo_.push_back(Now());
  Apply(std::move(redo_.back()));
  redo_.pop_back();
}

}  // namespace bidquill
