// The text of the source view without a window: chunks, line breaks, the piece table and the
// editing on it, each against the plain string it stands for.
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

#include "ui/controls/EditableText.h"
#include "ui/controls/LineBreaks.h"
#include "ui/controls/SourceText.h"
#include "ui/controls/TextChunk.h"

namespace {

using bidquill::EditableText;
using bidquill::LineBreaks;
using bidquill::SourceText;
using bidquill::TextChunk;

// The lines of a plain text: where each starts.
std::vector<qsizetype> LineStarts(const QString& text) {
  // The first line starts at 0 whatever the text holds, so an empty text has one line, and "ab\n"
  // gives {0, 3}: the last line is there but empty.
  std::vector<qsizetype> starts{0};
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n') {
      starts.push_back(i + 1);
    }
  }
  return starts;
}

QString RandomText(std::mt19937& random, qsizetype size, int breakOneIn) {
  QString text;
  for (qsizetype i = 0; i < size; ++i) {
    // The letter is drawn only when the first draw gave no break. The callers seed the generator
    // with fixed numbers, so a failing text comes out the same on the next run.
    text += random() % breakOneIn == 0 ? QChar(u'\n')
                                       : QChar(static_cast<char16_t>(u'a' + random() % 26));
  }
  return text;
}

// Every line and every position of the text, as the plain string has them.
void ExpectSameAs(const SourceText& text, const QString& plain) {
  // Size and content come first, since the loops below index by the plain string. A failed ASSERT
  // leaves only this helper; the test that called it goes on.
  ASSERT_EQ(text.Size(), plain.size());
  ASSERT_EQ(text.Text(), plain);
  const std::vector<qsizetype> starts = LineStarts(plain);
  ASSERT_EQ(text.LineCount(), static_cast<qint64>(starts.size()));
  for (std::size_t line = 0; line < starts.size(); ++line) {
    const auto l = static_cast<qint64>(line);
    ASSERT_EQ(text.LineStart(l), starts[line]) << "line " << line;
    // A line's end leaves out its line feed, so it is one before the next start. The last line has
    // no line feed and ends at the size of the text.
    ASSERT_EQ(text.LineEnd(l), line + 1 < starts.size() ? starts[line + 1] - 1 : plain.size());
  }
  // The first 64 positions are tried one by one, then the step grows with the position (101 at
  // 6400), which keeps long texts affordable. The position just past the last character counts as
  // valid.
  for (qsizetype position = 0; position <= plain.size(); position += 1 + position / 64) {
    const auto line = std::upper_bound(starts.begin(), starts.end(), position) - starts.begin() - 1;
    ASSERT_EQ(text.LineOf(position), line) << "position " << position;
  }
}

TEST(TextChunk, FindsBreaksAcrossStridesAsItGrows) {
  std::mt19937 random(7);
  // Long lines, short lines, no breaks at all, and a chunk that grows by appends as typing does.
  for (const int breakOneIn : {3, 50, 20000, 1 << 30}) {
    SCOPED_TRACE(breakOneIn);
    const QString plain = RandomText(random, 3 * TextChunk::kStride + 17, breakOneIn);
    TextChunk whole(plain);
    TextChunk grown;
    for (qsizetype at = 0; at < plain.size(); at += 1000) {
      // The last piece is cut to what is left, because sliced must not reach past the end.
      grown.Append(QStringView(plain).sliced(at, std::min<qsizetype>(1000, plain.size() - at)));
    }
    for (const TextChunk* chunk : {&whole, &grown}) {
      ASSERT_EQ(chunk->Text(), plain);
      const std::vector<qsizetype> starts = LineStarts(plain);
      ASSERT_EQ(chunk->Breaks(), static_cast<qsizetype>(starts.size()) - 1);
      for (std::size_t n = 1; n < starts.size(); ++n) {
        ASSERT_EQ(chunk->BreakAt(static_cast<qsizetype>(n) - 1), starts[n] - 1);
      }
      for (qsizetype offset = 0; offset <= plain.size(); offset += 97) {
        // A break standing exactly at the offset is not counted.
        ASSERT_EQ(chunk->BreaksBefore(offset),
                  std::count(plain.begin(), plain.begin() + offset, u'\n'));
      }
    }
  }
}

TEST(LineBreaks, EveryKindOfBreakIsOneLineFeedAcrossParts) {
  struct Case {
    const char* name;
    std::vector<QString> parts;
    QString plain;
    qsizetype longest;
  };
  const Case cases[] = {
      {"CR LF", {"ab\r\ncd"}, "ab\ncd", 2},
      {"CR LF cut between parts", {"ab\r", "\ncd"}, "ab\ncd", 2},
      {"lone CR and lone LF", {"a\rb\nc"}, "a\nb\nc", 1},
      {"LF CR is two breaks", {"a\n\rb"}, "a\n\nb", 1},
      {"CR CR LF", {"a\r", "\r", "\nb"}, "a\n\nb", 1},
      {"paragraph separator ends a line", {QString::fromUtf16(u"a\u2029bc")}, "a\nbc", 2},
      {"line separator does not",
       {QString::fromUtf16(u"a\u2028bc")},
       QString::fromUtf16(u"a\u2028bc"),
       4},
      {"a line across parts", {"abc", "def", "\r\ng"}, "abcdef\ng", 6},
      {"ends with a break", {"abc\r\n"}, "abc\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One object takes all the parts in order, because a CR that ends a part and the length of an
    // unfinished line both matter to the next part: "a\r", "\r", "\nb" must give two breaks, not
    // three.
    LineBreaks breaks;
    QString plain;
    for (const QString& part : c.parts) {
      plain += breaks.Plain(part);
    }
    EXPECT_EQ(plain, c.plain);
    EXPECT_EQ(breaks.LongestLine(), c.longest);
  }
}

// Random edits on a text of several chunks, against the same edits on a plain string; now and
// then the text goes back to an earlier state.
TEST(SourceText, EditsMatchThePlainTextTheyStandFor) {
  std::mt19937 random(11);
  SourceText text;
  QString plain;
  for (int i = 0; i < 3; ++i) {
    // The middle chunk has few breaks and its neighbours many, so edits meet both long and short
    // lines.
    const QString part = RandomText(random, TextChunk::kStride + 500, i == 1 ? 5000 : 40);
    text.Append(std::make_shared<const TextChunk>(part));
    plain += part;
  }
  ExpectSameAs(text, plain);
  std::vector<std::pair<SourceText::Pieces, QString>> saved;
  for (int edit = 0; edit < 300; ++edit) {
    // The + 1 lets an edit fall at the very end, and keeps the divisor above zero when the text is
    // empty.
    const qsizetype position = random() % (plain.size() + 1);
    switch (random() % 6) {
      case 0:
      case 1: {
        // Typing, often where the last typing ended.
        const QString typed = RandomText(random, 1 + random() % 5, 4);
        text.Insert(position, typed);
        plain.insert(position, typed);
        // This insert begins exactly where the one before it ended, as the next key typed would.
        text.Insert(position + typed.size(), QStringLiteral("x"));
        plain.insert(position + typed.size(), QStringLiteral("x"));
        break;
      }
      case 2: {
        // A paste larger than typing.
        const QString pasted = RandomText(random, 5000 + random() % 20000, 30);
        text.Insert(position, pasted);
        plain.insert(position, pasted);
        break;
      }
      case 3:
      case 4: {
        const qsizetype length = std::min<qsizetype>(random() % 3000, plain.size() - position);
        // Remove takes an end position, QString::remove a length. At the end of the text the
        // length is 0 and both must leave the text alone.
        text.Remove(position, position + length);
        plain.remove(position, length);
        break;
      }
      default:
        // States stay in the list after use, so one may be restored several times, with other
        // edits in between; its pieces must still give the same text then.
        if (!saved.empty() && random() % 2 == 0) {
          const auto& [pieces, before] = saved[random() % saved.size()];
          text.Restore(pieces);
          plain = before;
        } else {
          saved.emplace_back(text.Snapshot(), plain);
        }
    }
    if (edit % 25 == 0) {
      ExpectSameAs(text, plain);
    }
  }
  ExpectSameAs(text, plain);
  // The added line feed gives the last line a following start too, so each length is the gap
  // between starts less one: "ab\ncd" gives {0, 3, 6} and lengths 2 and 2.
  const std::vector<qsizetype> starts = LineStarts(plain + u'\n');
  qsizetype longest = 0;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    longest = std::max(longest, starts[i] - starts[i - 1] - 1);
  }
  // LongestLine may be more than the true length after edits, but not less.
  EXPECT_GE(text.LongestLine(), longest);
}

EditableText TextOf(const QString& plain) {
  EditableText text;
  // The chunk goes in beneath the editing, so it is no undo step. It also skips LineBreaks, so the
  // text given here must already use plain line feeds.
  text.Text().Append(std::make_shared<const TextChunk>(plain));
  return text;
}

TEST(EditableText, CharactersOutsideTheBasicPlaneAreOneStep) {
  // U+1F600 is two code units.
  EditableText text = TextOf(QString::fromUtf16(u"a\U0001F600b\n\U0001F600"));
  text.MoveTo(1, false);
  EXPECT_EQ(text.NextCharacter(1), 3);
  EXPECT_EQ(text.PreviousCharacter(3), 1);
  text.MoveTo(2, false);  // between the halves: onto the character
  EXPECT_EQ(text.Cursor(), 1);
  text.MoveTo(3, false);
  text.DeleteBackward();
  EXPECT_EQ(text.Text().Text(), QString::fromUtf16(u"ab\n\U0001F600"));
  // Down from column 1 would land between the halves of the last character.
  text.MoveTo(1, false);
  // The second line now starts at 3, so column 1 is position 4, inside the pair at 3 and 4; the
  // cursor goes back to 3.
  text.MoveLines(1, true);
  EXPECT_EQ(text.Cursor(), 3);
  EXPECT_EQ(text.SelectedText(), "b\n");
}

TEST(EditableText, UpAndDownKeepTheColumn) {
  EditableText text = TextOf("long line\nab\nanother long one");
  text.MoveTo(7, false);
  text.MoveLines(1, false);
  EXPECT_EQ(text.Cursor(), 12);  // the end of "ab"
  text.MoveLines(1, false);
  EXPECT_EQ(text.Cursor(), 20);  // column 7 again
  // Five lines up from the third stops at the first and still keeps column 7; the selection runs
  // from 20 back to 7.
  text.MoveLines(-5, true);
  EXPECT_EQ(text.Cursor(), 7);
  EXPECT_EQ(text.SelectedText(), "ne\nab\nanother");
}

TEST(EditableText, TypingIsOneUndoStepAndEditsUndoAndRedo) {
  EditableText text = TextOf("<p>old</p>");
  text.Select(3, 6);
  for (const char16_t* typed : {u"n", u"e", u"w"}) {
    text.Type(QStringView(typed));
  }
  EXPECT_EQ(text.Text().Text(), "<p>new</p>");
  text.MoveTo(0, false);
  text.Type(u"\n");
  // The cursor stands at 1, after the line feed, and only "<" goes: punctuation is not joined to
  // the letters after it.
  text.DeleteWordForward();
  EXPECT_EQ(text.Text().Text(), "\np>new</p>");
  text.Undo();
  EXPECT_EQ(text.Text().Text(), "\n<p>new</p>");
  text.Undo();
  EXPECT_EQ(text.Text().Text(), "<p>new</p>");
  text.Undo();  // the three letters typed over the selection go together
  EXPECT_EQ(text.Text().Text(), "<p>old</p>");
  // Undo brings back the selection as well as the text.
  EXPECT_EQ(text.SelectedText(), "old");
  EXPECT_FALSE(text.CanUndo());
  text.Redo();
  EXPECT_EQ(text.Text().Text(), "<p>new</p>");
  text.Type(u"!");  // a new edit: nothing left to redo
  EXPECT_FALSE(text.CanRedo());
}

TEST(EditableText, WordsAreLettersDigitsAndUnderscores) {
  EditableText text = TextOf("<td class=\"item_2\">  x");
  EXPECT_EQ(text.WordAround(13), std::make_pair(qint64{11}, qint64{17}));  // item_2
  // Position 3 is the space right after "td", yet the word it touches on the left is taken.
  EXPECT_EQ(text.WordAround(3), std::make_pair(qint64{1}, qint64{3}));     // td
  EXPECT_EQ(text.NextWord(1), 4);
  EXPECT_EQ(text.PreviousWord(22), 21);
  // Going back from "x" crosses both spaces and stops after the ">".
  EXPECT_EQ(text.PreviousWord(21), 19);
}

}  // namespace
