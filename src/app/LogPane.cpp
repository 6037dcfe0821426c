#include "app/LogPane.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace quorvane::app {
namespace {

constexpr int kContinuation = QTextFormat::UserProperty + 0x4C50;
// Paragraphs up to this many characters are left whole: Qt lays them out in well under a millisecond.
constexpr int kLongParagraph = 4096;
// Enough lines to fill the pane a few times over, few enough that a block lays out in a fraction of a
// millisecond.
constexpr int kLinesPerBlock = 32;

QTextBlockFormat Marked(QTextBlockFormat format, bool continuation) {
  if (continuation) {
    format.setProperty(kContinuation, true);
  } else {
    format.clearProperty(kContinuation);
  }
  return format;
}

// The paragraphs of a text as QTextCursor::insertText splits them.
std::vector<QStringView> Paragraphs(QStringView text) {
  std::vector<QStringView> paragraphs;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c > u'\r' && c < u'\u2029') continue;
    if (c != u'\n' && c != u'\r' && c != u'\u2029' && c != u'\uFDD0' && c != u'\uFDD1') continue;
    paragraphs.push_back(text.sliced(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  paragraphs.push_back(text.sliced(start));
  return paragraphs;
}

bool IsIdeograph(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation a line may end after but never begin with, and the other way round.
constexpr std::u16string_view kClosingPunctuation = u"、。，．：；！？）］｝」』】》〉〕〗”’";
constexpr std::u16string_view kOpeningPunctuation = u"（［｛「『【《〈〔〖“‘";

// Every one of them lies between U+2018 and U+FF5D; most characters are told apart by that alone, which
// matters in a line of tens of thousands of serials and commas.
bool IsClosingPunctuation(char32_t c) {
  return c >= 0x2019 && c <= 0xFF5D &&
         kClosingPunctuation.find(static_cast<char16_t>(c)) != std::u16string_view::npos;
}

bool IsOpeningPunctuation(char32_t c) {
  return c >= 0x2018 && c <= 0xFF5B &&
         kOpeningPunctuation.find(static_cast<char16_t>(c)) != std::u16string_view::npos;
}

// A rough reading of Qt's line breaking for the texts the log holds: after spaces, after closing
// punctuation and around ideographs; never before closing punctuation or a combining mark.
bool MayBreakBetween(char32_t before, char32_t after) {
  // Below the combining marks and the CJK punctuation, only a space makes a break.
  if (after < 0x300 && before < 0x2000) return before == U' ' || before == U'\t';
  if (IsClosingPunctuation(after) || (after >= 0x300 && QChar::isMark(after))) return false;
  if (before == U' ' || before == U'\t' || IsClosingPunctuation(before)) return true;
  return (IsIdeograph(before) || IsIdeograph(after)) && !IsOpeningPunctuation(before);
}

}  // namespace

LogPane::LogPane(QWidget* parent) : QPlainTextEdit(parent), measuredFont_(font()) {
  latin1Advances_.fill(-1);
}

bool LogPane::IsContinuation(const QTextBlock& block) {
  return block.isValid() && block.blockFormat().boolProperty(kContinuation);
}

void LogPane::Append(const QString& text) {
  const std::vector<QStringView> paragraphs = Paragraphs(text);
  if (NeedsCuts(paragraphs)) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    InsertCut(cursor, paragraphs);
    cursor.endEditBlock();
  } else {
    moveCursor(QTextCursor::End);
    insertPlainText(text);
  }
  moveCursor(QTextCursor::End);
  ensureCursorVisible();
}

void LogPane::SetLogicalText(const QString& text) {
  setPlainText(QString());
  const std::vector<QStringView> paragraphs = Paragraphs(text);
  if (!NeedsCuts(paragraphs)) {
    setPlainText(text);
    return;
  }
  document()->setUndoRedoEnabled(false);
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  InsertCut(cursor, paragraphs);
  cursor.endEditBlock();
  document()->setUndoRedoEnabled(true);
  document()->setModified(false);
  moveCursor(QTextCursor::Start);
}

bool LogPane::NeedsCuts(const std::vector<QStringView>& paragraphs) const {
  QTextBlock block = document()->lastBlock();
  // Qt gives a new block the format of the one it splits, which would carry the mark on.
  if (paragraphs.size() > 1 && IsContinuation(block)) return true;
  qsizetype tail = block.length() - 1;
  for (; IsContinuation(block); block = block.previous()) tail += block.previous().length() - 1;
  if (tail + paragraphs.front().size() > kLongParagraph) return true;
  return std::any_of(paragraphs.begin() + 1, paragraphs.end(),
                     [](QStringView paragraph) { return paragraph.size() > kLongParagraph; });
}

void LogPane::InsertCut(QTextCursor& cursor, const std::vector<QStringView>& paragraphs) {
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) cursor.insertBlock(Marked(cursor.blockFormat(), false), cursor.charFormat());
    const QStringView paragraph = paragraphs[i];
    const QTextBlock block = cursor.block();
    qsizetype length = block.length() - 1 + paragraph.size();
    for (QTextBlock b = block; IsContinuation(b); b = b.previous()) length += b.previous().length() - 1;
    if (length <= kLongParagraph) {
      cursor.insertText(paragraph.toString());
      continue;
    }
    // The block begins a line (the paragraph's start or a cut), so its lines can be worked out from there.
    const QString before = block.text();
    const int paragraphStart = block.position();
    QString whole;
    if (!before.isEmpty()) whole = before + paragraph.toString();
    int lines = 0;
    const std::vector<int> cuts = Cuts(before.isEmpty() ? paragraph : QStringView(whole), lines);
    const auto firstNew = std::lower_bound(cuts.begin(), cuts.end(), static_cast<int>(before.size()));
    for (auto cut = firstNew; cut != cuts.begin();) {
      --cut;  // from the last, so that the earlier positions stay where they are
      QTextCursor at(document());
      at.setPosition(block.position() + *cut);
      at.insertBlock(Marked(at.blockFormat(), true), at.charFormat());
    }
    int done = static_cast<int>(before.size());
    for (auto cut = firstNew; cut != cuts.end(); ++cut) {
      cursor.insertText(paragraph.sliced(done - before.size(), *cut - done).toString());
      cursor.insertBlock(Marked(cursor.blockFormat(), true), cursor.charFormat());
      done = *cut;
    }
    cursor.insertText(paragraph.sliced(done - before.size()).toString());
    // Qt takes a block it has not laid out for one line; the scroll bar is right only with the real counts.
    const int blocks = static_cast<int>(cuts.size()) + 1;
    QTextBlock chunk = document()->findBlock(paragraphStart);
    for (int k = 1; k <= blocks; ++k, chunk = chunk.next()) {
      chunk.setLineCount(k < blocks ? kLinesPerBlock : lines - kLinesPerBlock * (blocks - 1));
    }
  }
}

int LogPane::Advance(char32_t character) {
  const QFontMetricsF metrics(measuredFont_);
  const auto fixed = [](qreal advance) { return static_cast<int>(std::lround(advance * 64)); };
  if (character < latin1Advances_.size()) {
    return latin1Advances_[character] = fixed(metrics.horizontalAdvance(QChar(character)));
  }
  auto known = otherAdvances_.constFind(character);
  const int advance = known != otherAdvances_.constEnd() ? *known
                      : QChar::requiresSurrogates(character)
                          ? fixed(metrics.horizontalAdvance(QString::fromUcs4(&character, 1)))
                          : fixed(metrics.horizontalAdvance(QChar(static_cast<char16_t>(character))));
  otherAdvances_.insert(character, advance);
  // Texts repeat the same few characters beyond Latin-1, like the commas between serials.
  lastOther_ = character;
  lastOtherAdvance_ = advance;
  return advance;
}

std::vector<int> LogPane::Cuts(QStringView paragraph, int& lines) {
  ensurePolished();
  if (document()->defaultFont() != measuredFont_) {
    measuredFont_ = document()->defaultFont();
    latin1Advances_.fill(-1);
    otherAdvances_.clear();
    lastOther_ = 0;
  }
  // The width Qt wraps the pane's blocks at. Widths are in 1/64 pixel, the unit Qt's layout adds
  // advances up in, so that the sums come out as Qt's do.
  const int width =
      static_cast<int>(std::lround((viewport()->width() - 2 * document()->documentMargin()) * 64));
  std::vector<int> cuts;
  lines = 1;
  // Before the pane is first shown its viewport has no width of its own yet: the paragraph stays whole,
  // and is cut by the first append that goes on with it.
  if (width <= 0 || testAttribute(Qt::WA_PendingResizeEvent)) return cuts;

  // Greedy wrapping, as Qt does it: a line takes characters while they fit; spaces at its end hang
  // outside; when one does not fit, the line ends at its last break opportunity, or before that
  // character if it has none.
  qsizetype lineStart = 0;
  qsizetype breakAt = 0;  // the last place after lineStart the line may end, or lineStart
  int shown = 0;          // the line's width up to its last character that is not a space
  int spaces = 0;         // the spaces after that
  int sinceBreak = 0;     // the width from breakAt to the last character that is not a space
  char32_t previous = 0;
  const auto newLine = [&](qsizetype start) {
    lineStart = start;
    breakAt = start;
    spaces = 0;
    if (lines++ % kLinesPerBlock == 0) cuts.push_back(static_cast<int>(start));
  };
  const qsizetype size = paragraph.size();
  const char16_t* text = paragraph.utf16();
  const int* latin1 = latin1Advances_.data();
  for (qsizetype i = 0; i < size;) {
    // Most characters are inside a word of Latin-1 with room left on the line: no break, only a width.
    if (spaces == 0 && previous < 0x2000 && previous != U' ' && previous != U'\t') {
      for (; i < size; ++i) {
        const char16_t u = text[i];
        if (u >= 256 || u == u' ' || u == u'\t' || latin1[u] < 0 || shown + latin1[u] > width) break;
        shown += latin1[u];
        sinceBreak += latin1[u];
        previous = u;
      }
      if (i == size) break;
    }
    char32_t c = text[i];
    qsizetype units = 1;
    int advance;
    if (c < latin1Advances_.size() && latin1Advances_[c] >= 0) {
      advance = latin1Advances_[c];
    } else if (c == lastOther_) {
      advance = lastOtherAdvance_;
    } else {
      if (QChar::isHighSurrogate(c) && i + 1 < size && paragraph[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(paragraph[i].unicode(), paragraph[i + 1].unicode());
        units = 2;
      }
      advance = Advance(c);
    }
    if (c == U' ' || c == U'\t') {
      spaces += advance;
    } else {
      if (i > lineStart && MayBreakBetween(previous, c)) {
        breakAt = i;
        sinceBreak = 0;
      }
      if (i > lineStart && shown + spaces + advance > width) {
        if (breakAt > lineStart) {
          newLine(breakAt);
          shown = sinceBreak;
        } else {
          newLine(i);
          shown = sinceBreak = 0;
        }
        // What was carried over may leave no room for this character either.
        if (i > lineStart && shown + advance > width) {
          newLine(i);
          shown = sinceBreak = 0;
        }
      }
      shown += spaces + advance;
      sinceBreak += spaces + advance;
      spaces = 0;
    }
    previous = c;
    i += units;
  }
  return cuts;
}

QString LogPane::LogicalText() const {
  return LogicalText(0, document()->characterCount() - 1);
}

QString LogPane::LogicalText(int from, int to) const {
  const QString plain = document()->toPlainText();
  QString logical;
  logical.reserve(to - from);
  int done = from;
  for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
       block = block.next()) {
    const int cut = block.position() - 1;  // the block separator that is no line break
    if (!IsContinuation(block) || cut < from || cut >= to) continue;
    logical += QStringView(plain).sliced(done, cut - done);
    done = cut + 1;
  }
  logical += QStringView(plain).sliced(done, to - done);
  return logical;
}

int LogPane::DocumentPosition(int logical) const {
  int cutsBefore = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    if (!IsContinuation(block)) continue;
    if (block.position() - (cutsBefore + 1) > logical) break;
    ++cutsBefore;
  }
  return std::clamp(logical + cutsBefore, 0, document()->characterCount() - 1);
}

int LogPane::LogicalPosition(int document) const {
  int cutsBefore = 0;
  for (QTextBlock block = this->document()->begin(); block.isValid() && block.position() <= document;
       block = block.next()) {
    if (IsContinuation(block)) ++cutsBefore;
  }
  return document - cutsBefore;
}

QMimeData* LogPane::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  const int from = cursor.selectionStart();
  const int to = cursor.selectionEnd();
  bool cut = false;
  for (QTextBlock block = document()->findBlock(from).next(); block.isValid() && block.position() <= to;
       block = block.next()) {
    cut = cut || IsContinuation(block);
  }
  if (!cut) return QPlainTextEdit::createMimeDataFromSelection();
  auto* data = new QMimeData;
  data->setText(LogicalText(from, to));
  return data;
}

void LogPane::InsertLineBreak(QTextCursor& cursor) {
  // At a cut, the cut itself becomes the line break; a new block there would show as an empty line.
  if (cursor.atBlockEnd() && IsContinuation(cursor.block().next()))
    cursor.movePosition(QTextCursor::NextBlock);
  if (cursor.atBlockStart() && IsContinuation(cursor.block())) {
    cursor.setBlockFormat(Marked(cursor.blockFormat(), false));
  } else {
    cursor.insertBlock(Marked(cursor.blockFormat(), false), cursor.charFormat());
  }
}

void LogPane::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || !source->hasText()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  const QString text = source->text();
  const std::vector<QStringView> paragraphs = Paragraphs(text);
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) InsertLineBreak(cursor);
    cursor.insertText(paragraphs[i].toString());
  }
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

void LogPane::keyPressEvent(QKeyEvent* event) {
  if (isReadOnly()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  QTextCursor cursor = textCursor();
  if (event == QKeySequence::InsertParagraphSeparator) {
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertLineBreak(cursor);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
    event->accept();
    return;
  }
  // A cut is no character: deleting across it deletes the character beyond it.
  if (!cursor.hasSelection()) {
    const bool backward = (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) ||
                          event == QKeySequence::DeleteStartOfWord;
    const bool forward = event == QKeySequence::Delete || event == QKeySequence::DeleteEndOfWord ||
                         event == QKeySequence::DeleteEndOfLine;
    bool moved = false;
    while (backward && cursor.atBlockStart() && IsContinuation(cursor.block())) {
      moved = cursor.movePosition(QTextCursor::PreviousCharacter);
    }
    while (forward && cursor.atBlockEnd() && IsContinuation(cursor.block().next())) {
      moved = cursor.movePosition(QTextCursor::NextCharacter);
    }
    if (moved) setTextCursor(cursor);
  }
  const bool left = event == QKeySequence::MoveToPreviousChar || event == QKeySequence::SelectPreviousChar;
  const bool right = event == QKeySequence::MoveToNextChar || event == QKeySequence::SelectNextChar;
  const int before = textCursor().position();
  QPlainTextEdit::keyPressEvent(event);
  if (!left && !right) return;
  // Stepping over a cut moves over no character, so the arrow takes one more step.
  QTextCursor after = textCursor();
  const int step = after.position() - before;
  const int separator = std::min(before, after.position());
  if ((step == 1 || step == -1) && IsContinuation(document()->findBlock(separator + 1)) &&
      document()->findBlock(separator + 1).position() == separator + 1) {
    const bool select = event == QKeySequence::SelectPreviousChar || event == QKeySequence::SelectNextChar;
    after.movePosition(step < 0 ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter,
                       select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(after);
  }
}

}  // namespace quorvane::app
