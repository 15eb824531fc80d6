/*
 * Keeps a text as a list of pieces that point into shared chunks, with two parallel tables that
 * hold the position of each piece and the line breaks before it. A lookup by position or line
 * finds the piece by binary search in a table, then asks the chunk. Insert and Remove split pieces
 * at the edges of the edit and change the list, after which Recount must run before the tables are
 * read again. Small insertions share one typing chunk, so that continued typing lengthens a piece
 * instead of adding more.
 */
#include "ui/controls/SourceText.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace bidquill {
namespace {

// Typed and pasted text up to this size goes into the chunk of typing, which grows up to
// kTypingChunkSize; a larger paste gets a chunk of its own.
constexpr qsizetype kTypingLimit = 4096;
constexpr qsizetype kTypingChunkSize = qsizetype{1} << 20;

// The longest stretch of text between two breaks.
qsizetype LongestRun(QStringView text) {
  // For "ab\ncde" the run goes 1, 2, 0, 1, 2, 3, which gives 3.
  qsizetype longest = 0;
  qsizetype run = 0;
  for (const QChar character : text) {
    run = character == u'\n' ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

// The longest line is not updated here; the caller reports it through NoteLineLength.
void SourceText::Append(std::shared_ptr<const TextChunk> chunk) {
  if (chunk == nullptr || chunk->Size() == 0) {
    return;
  }
  const qsizetype size = chunk->Size();
  pieces_.push_back(MakePiece(std::move(chunk), 0, size));
  // The totals, before they grow, are the new piece's position and the breaks before it.
  starts_.push_back(size_);
  breaksBefore_.push_back(breaks_);
  size_ += pieces_.back().length;
  breaks_ += pieces_.back().breaks;
}

SourceText::Piece SourceText::MakePiece(std::shared_ptr<const TextChunk> chunk, qsizetype start,
                                        qsizetype length) const {
  Piece piece;
  piece.breaksFirst = chunk->BreaksBefore(start);
  piece.breaks = chunk->BreaksBefore(start + length) - piece.breaksFirst;
  // Moved last, because the counts above are read through this pointer.
  piece.chunk = std::move(chunk);
  piece.start = start;
  piece.length = length;
  return piece;
}

std::size_t SourceText::PieceAt(qint64 position) const {
  if (position >= size_) {
    return pieces_.size();
  }
  // With starts 0, 2 and 3, position 2 finds the entry 3 and so piece 1. The first start is 0, so
  // for a position from 0 up the subtraction stays in range.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
  return static_cast<std::size_t>(after - starts_.begin()) - 1;
}

qint64 SourceText::LineStart(qint64 line) const {
  if (line <= 0) {
    return 0;
  }
  // The break that ends the line before: the pieces after the one that holds it have more
  // breaks before them than that.
  const qint64 n = line - 1;
  const auto after = std::upper_bound(breaksBefore_.begin(), breaksBefore_.end(), n);
  const std::size_t i = static_cast<std::size_t>(after - breaksBefore_.begin()) - 1;
  const Piece& piece = pieces_[i];
  const qsizetype offset = piece.chunk->BreakAt(n - breaksBefore_[i] + piece.breaksFirst);
  return starts_[i] + (offset - piece.start) + 1;
}

qint64 SourceText::LineEnd(qint64 line) const {
  return line + 1 < LineCount() ? LineStart(line + 1) - 1 : size_;
}

// A break belongs to the line it ends, since the breaks counted are those before the position.
qint64 SourceText::LineOf(qint64 position) const {
  const std::size_t i = PieceAt(position);
  if (i == pieces_.size()) {
    return breaks_;
  }
  const Piece& piece = pieces_[i];
  return breaksBefore_[i] + piece.chunk->BreaksBefore(piece.start + (position - starts_[i])) -
         piece.breaksFirst;
}

void SourceText::NoteLineLength(qint64 length) {
  longest_ = std::max(longest_, length);
}

QChar SourceText::At(qint64 position) const {
  // The position must be below Size(), as the end of the text has no piece.
  const std::size_t i = PieceAt(position);
  const Piece& piece = pieces_[i];
  return piece.chunk->Text()[piece.start + (position - starts_[i])];
}

QString SourceText::Text(qint64 from, qint64 to) const {
  QString text;
  text.reserve(to - from);
  // Takes the part of each piece that overlaps the range. In "ab", "X", "c\ndef" the range 1 to 4
  // gives "b", "X" and "c".
  for (std::size_t i = PieceAt(from); i < pieces_.size() && starts_[i] < to; ++i) {
    const Piece& piece = pieces_[i];
    const qint64 begin = std::max(from, starts_[i]);
    const qint64 end = std::min(to, starts_[i] + piece.length);
    text +=
        QStringView(piece.chunk->Text()).sliced(piece.start + (begin - starts_[i]), end - begin);
  }
  return text;
}

std::size_t SourceText::SplitAt(qint64 position) {
  const std::size_t i = PieceAt(position);
  if (i == pieces_.size() || starts_[i] == position) {
    return i;
  }
  // A copy, because the element is overwritten next and the insertion may move the vector's
  // storage.
  const Piece whole = pieces_[i];
  const qsizetype cut = position - starts_[i];
  pieces_[i] = MakePiece(whole.chunk, whole.start, cut);
  const auto next = static_cast<std::ptrdiff_t>(i + 1);
  pieces_.insert(pieces_.begin() + next,
                 MakePiece(whole.chunk, whole.start + cut, whole.length - cut));
  starts_.insert(starts_.begin() + next, position);
  // pieces_[i] is the left part by now, so its breaks are those between the two starts.
  breaksBefore_.insert(breaksBefore_.begin() + next, breaksBefore_[i] + pieces_[i].breaks);
  return i + 1;
}

std::shared_ptr<TextChunk> SourceText::TypingChunk(qsizetype room) {
  if (typing_ == nullptr || typing_->Size() + room > kTypingChunkSize) {
    // A full chunk given up here lives on as long as a piece, in this text or in a snapshot,
    // refers to it.
    typing_ = std::make_shared<TextChunk>();
  }
  return typing_;
}

void SourceText::Insert(qint64 position, QStringView text) {
  if (text.isEmpty()) {
    return;
  }
  const std::size_t at = SplitAt(position);
  // Typing goes on where the last typing ended: the piece before grows, no piece is added.
  if (at > 0 && text.size() <= kTypingLimit && typing_ != nullptr) {
    Piece& before = pieces_[at - 1];
    // The piece must also end where the chunk ends. If Restore brings back "ab" after "abc" was
    // typed, the chunk still holds the "c", and a piece grown by one would show that "c" instead
    // of the new character. A new piece is added then.
    if (before.chunk == typing_ && before.start + before.length == typing_->Size() &&
        typing_->Size() + text.size() <= kTypingChunkSize) {
      typing_->Append(text);
      before = MakePiece(typing_, before.start, before.length + text.size());
      Recount(at - 1);
      NoteLinesAround(position, position + text.size());
      NoteLineLength(LongestRun(text));
      return;
    }
  }
  std::shared_ptr<const TextChunk> chunk;
  qsizetype start = 0;
  if (text.size() > kTypingLimit) {
    chunk = std::make_shared<const TextChunk>(text.toString());
  } else {
    const std::shared_ptr<TextChunk> typing = TypingChunk(text.size());
    // Read before the append, as this is the offset where the new text will begin.
    start = typing->Size();
    typing->Append(text);
    chunk = typing;
  }
  const auto next = static_cast<std::ptrdiff_t>(at);
  pieces_.insert(pieces_.begin() + next, MakePiece(std::move(chunk), start, text.size()));
  // The line lookups in NoteLinesAround read the tables, so they must be right first.
  Recount(at);
  NoteLinesAround(position, position + text.size());
  // NoteLinesAround measured the lines at both ends; this covers the lines that lie wholly within
  // the inserted text.
  NoteLineLength(LongestRun(text));
}

void SourceText::Remove(qint64 from, qint64 to) {
  if (from >= to) {
    return;
  }
  // The lower position is split first: that may add a piece, and the second split then returns an
  // index that counts it. After both, the range consists of whole pieces.
  const std::size_t first = SplitAt(from);
  const std::size_t last = SplitAt(to);
  pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                pieces_.begin() + static_cast<std::ptrdiff_t>(last));
  Recount(first);
  NoteLinesAround(from, from);
}

void SourceText::Restore(Pieces pieces) {
  // The longest line known is left alone, so it may be longer than the restored text needs.
  pieces_ = std::move(pieces);
  Recount(0);
}

void SourceText::Recount(std::size_t from) {
  starts_.resize(pieces_.size());
  breaksBefore_.resize(pieces_.size());
  // Builds on the entries before from, which must be right already. Pieces of length 2, 1 and 5
  // get the starts 0, 2 and 3, and the size is 8.
  for (std::size_t i = from; i < pieces_.size(); ++i) {
    starts_[i] = i == 0 ? 0 : starts_[i - 1] + pieces_[i - 1].length;
    breaksBefore_[i] = i == 0 ? 0 : breaksBefore_[i - 1] + pieces_[i - 1].breaks;
  }
  size_ = pieces_.empty() ? 0 : starts_.back() + pieces_.back().length;
  breaks_ = pieces_.empty() ? 0 : breaksBefore_.back() + pieces_.back().breaks;
}

void SourceText::NoteLinesAround(qint64 from, qint64 to) {
  NoteLineLength(LineLength(LineOf(from)));
  NoteLineLength(LineLength(LineOf(to)));
}

}  // namespace bidquill
