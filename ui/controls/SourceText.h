#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringView>

#include "ui/controls/TextChunk.h"

namespace bidquill {

// The text of the source view: a piece table over chunks of text that never change once written,
// so that the text of a page of any size can be edited at the cost of the edit alone. The text is
// the list of its pieces, each a stretch of one chunk; an edit splits and drops pieces and adds a
// piece for what is typed, never copying the page. Every line break is one '\n' (see TextChunk),
// so that a line of the text is a line of the page as the page check counts them.
//
// Positions and lengths count UTF-16 code units, lines count from 0.
//
// Example: a loaded chunk "abc\ndef" and an "X" typed after "ab" give the pieces "ab", "X",
// "c\ndef": two lines, "abXc" and "def".
class SourceText {
 public:
  struct Piece {
    std::shared_ptr<const TextChunk> chunk;
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype breaks = 0;       // in this piece
    qsizetype breaksFirst = 0;  // the chunk's breaks before start
  };
  // What the text is made of; an earlier text comes back by Restore (undo).
  using Pieces = std::vector<Piece>;

  // Adds a whole chunk at the end: the next part of a page being loaded.
  void Append(std::shared_ptr<const TextChunk> chunk);

  qint64 Size() const { return size_; }
  qint64 LineCount() const { return breaks_ + 1; }
  // The position of the first character of a line (0 <= line < LineCount()).
  qint64 LineStart(qint64 line) const;
  // The position of a line's break, or the end of the text for the last line.
  qint64 LineEnd(qint64 line) const;
  qint64 LineLength(qint64 line) const { return LineEnd(line) - LineStart(line); }
  // The line a position lies on (0 <= position <= Size()).
  qint64 LineOf(qint64 position) const;
  // The longest line known, in code units: at least the longest line of what was loaded and of
  // every line edited since; edits never make it shorter.
  qint64 LongestLine() const { return longest_; }
  void NoteLineLength(qint64 length);

  QChar At(qint64 position) const;
  // The text from `from` to `to` (0 <= from <= to <= Size()).
  QString Text(qint64 from, qint64 to) const;
  QString Text() const { return Text(0, size_); }

  // Puts text whose every line break is '\n' at a position.
  void Insert(qint64 position, QStringView text);
  void Remove(qint64 from, qint64 to);

  const Pieces& Snapshot() const { return pieces_; }
  void Restore(Pieces pieces);

 private:
  // The piece that holds position, or the number of pieces for the end of the text.
  std::size_t PieceAt(qint64 position) const;
  // Splits the piece that holds position so that a piece starts there; returns that piece's
  // index (the number of pieces at the end of the text).
  std::size_t SplitAt(qint64 position);
  Piece MakePiece(std::shared_ptr<const TextChunk> chunk, qsizetype start, qsizetype length) const;
  // Where the typed text goes: the chunk of typing, new when it is full.
  std::shared_ptr<TextChunk> TypingChunk(qsizetype room);
  void Recount(std::size_t from);
  void NoteLinesAround(qint64 from, qint64 to);

  Pieces pieces_;
  std::vector<qint64> starts_;        // the position of each piece
  std::vector<qint64> breaksBefore_;  // the breaks before each piece
  qint64 size_ = 0;
  qint64 breaks_ = 0;
  qint64 longest_ = 0;
  std::shared_ptr<TextChunk> typing_;
};

}  // namespace bidquill
