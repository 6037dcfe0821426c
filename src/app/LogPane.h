// The window's log pane. A search that finds tens of thousands of rows writes one paragraph of hundreds of
// thousands of characters, which Qt would shape and wrap whole before the pane could paint. Such a
// paragraph is kept as several blocks instead, each cut where its wrapped line would begin anyway, so that
// Qt lays out only the blocks in view. A block after a cut is marked as a continuation, and everything that
// reads or edits the pane treats the blocks of a paragraph as one.
#pragma once

#include <QFont>
#include <QHash>
#include <QPlainTextEdit>
#include <QStringView>

#include <array>
#include <vector>

class QTextBlock;

namespace quorvane::app {

class LogPane : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LogPane(QWidget* parent = nullptr);

  // Adds text at the very end, after anything the user typed; the caret and the view go to the end.
  void Append(const QString& text);
  // Replaces the whole text as setPlainText does: the caret at the start, no undo history.
  void SetLogicalText(const QString& text);

  // What toPlainText() would give had no paragraph been cut.
  QString LogicalText() const;
  // A position in LogicalText() in the document; a position at a cut is the start of the later block.
  int DocumentPosition(int logical) const;
  int LogicalPosition(int document) const;

  static bool IsContinuation(const QTextBlock& block);

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The logical text of the document positions [from, to).
  QString LogicalText(int from, int to) const;
  // Whether inserting these paragraphs at the end needs more than Qt's own insertion.
  bool NeedsCuts(const std::vector<QStringView>& paragraphs) const;
  // Inserts at the end of the document, cutting long paragraphs; the paragraph the cursor is in goes on.
  void InsertCut(QTextCursor& cursor, const std::vector<QStringView>& paragraphs);
  // A line break typed or pasted at the cursor: at a cut, the cut itself becomes the break.
  void InsertLineBreak(QTextCursor& cursor);
  // Where the lines of a paragraph laid out from its start begin, every so many lines, and how many lines
  // it takes.
  std::vector<int> Cuts(QStringView paragraph, int& lines);
  // A character's advance in the pane's font, in 1/64 pixel; each is measured once.
  int Advance(char32_t character);

  QFont measuredFont_;
  std::array<int, 256> latin1Advances_{};
  QHash<char32_t, int> otherAdvances_;
  char32_t lastOther_ = 0;  // never a character beyond Latin-1
  int lastOtherAdvance_ = 0;
};

}  // namespace quorvane::app
