/*
 * Tests LogPane, the main window's log box, which splits a very long paragraph into several blocks
 * ("cuts") yet keeps it as one paragraph in its text, its visual lines, caret moves, edits,
 * clipboard and undo. Helpers build GBK entries like a search's found list, read each block's
 * wrapped lines, and find the first continuation block. The reference is a plain QPlainTextEdit
 * with the same place and font, holding the same text uncut. The window's GetText gives GBK with
 * CRLF, while LogicalText uses \n; Shown and MultiLineTextOf convert between the two. At a cut,
 * the block separator takes one document position but holds no logical character.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/LogPane.h"
#include "app/QtText.h"
#include "text/Encoding.h"

namespace quorvane::app {
namespace {

using text::Gbk;
using window::Control;

// What a search that finds `count` rows writes: the odd serials, joined by full-width commas.
Text Serials(int count, int first = 1) {
  // Serials(3) gives 1，3，5; Serials(2000, 4001) carries on from FoundEntry(2000), whose last
  // serial is 3999.
  Text serials;
  for (int i = 0; i < count; ++i) {
    if (i > 0) serials += Gbk("，");
    serials += text::Decimal(first + 2 * i);
  }
  return serials;
}

// A blank line, the count line, then the serial line, as a search appends them.
Text FoundEntry(int count) {
  return Gbk("\r\n\r\n已查找到MOD个数：") + text::Decimal(count) + Gbk("\r\n序号分别是：") + Serials(count);
}

Text Repeated(const Text& piece, int times) {
  Text all;
  for (int i = 0; i < times; ++i) all += piece;
  return all;
}

// GBK to QString, with CRLF turned into the \n that a QPlainTextEdit holds.
QString Shown(const Text& gbk) {
  QString shown = ToQString(gbk);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

// The inverse of Shown: \n back to CRLF, then to GBK, as GetText returns it.
Text MultiLineTextOf(QString shown) {
  return FromQString(shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

// Every line as the box shows it, top to bottom.
QStringList VisualLines(QPlainTextEdit* box) {
  // QPlainTextDocumentLayout lays blocks out lazily, so each block is laid out here before its
  // lines are read, including blocks out of view.
  auto* layout = qobject_cast<QPlainTextDocumentLayout*>(box->document()->documentLayout());
  QStringList lines;
  for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
    layout->ensureBlockLayout(block);
    const QString text = block.text();
    for (int i = 0; i < block.layout()->lineCount(); ++i) {
      const QTextLine line = block.layout()->lineAt(i);
      lines << text.mid(line.textStart(), line.textLength());
    }
  }
  return lines;
}

// Blocks that LogPane marks as continuing the previous one; 0 means no paragraph is cut.
int ContinuationBlocks(QPlainTextEdit* box) {
  int count = 0;
  for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
    count += LogPane::IsContinuation(block);
  }
  return count;
}

class LogPaneTest : public testing::WindowFixture {
 protected:
  LogPane* pane() { return Find<LogPane>("编辑框_查找结果"); }

  std::unique_ptr<QPlainTextEdit> PlainBox() {
    // Same parent, geometry, wrap mode and an always-on scroll bar, so its viewport width matches
    // the pane's (checked below) and lines wrap at the same points.
    auto box = std::make_unique<QPlainTextEdit>(pane()->parentWidget());
    box->setGeometry(pane()->geometry());
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->show();
    return box;
  }

  // The lines a plain box of the same place and font shows for the same text.
  QStringList LinesOfAnUncutBox(const QString& text) {
    auto box = PlainBox();
    box->setPlainText(text);
    EXPECT_EQ(box->viewport()->width(), pane()->viewport()->width());
    return VisualLines(box.get());
  }

  // The first cut after the initial text: its document position and its logical position.
  std::pair<int, int> FirstCut() {
    // The document position exceeds the logical one by one for each earlier cut, since each cut's
    // separator holds no character.
    for (QTextBlock block = pane()->document()->begin(); block.isValid(); block = block.next()) {
      if (LogPane::IsContinuation(block)) {
        return {block.position(), pane()->LogicalPosition(block.position())};
      }
    }
    ADD_FAILURE() << "no cut";
    return {0, 0};
  }

  void PlaceCaret(int position) {
    QTextCursor cursor = pane()->textCursor();
    cursor.setPosition(position);
    pane()->setTextCursor(cursor);
  }

  // Caret at the end, the view scrolled down from the top, and the caret's rectangle inside the
  // viewport.
  void ExpectEndInView() {
    EXPECT_TRUE(pane()->textCursor().atEnd());
    EXPECT_GT(pane()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(pane()->viewport()->rect().contains(pane()->cursorRect()));
  }
};

TEST_F(LogPaneTest, FiftyThousandSerialsReadBackWholeFromAFewHundredBlocksInView) {
  pane()->setFocus();
  // Text typed by the user must survive the append: three GBK characters take 6 bytes, plus 5 for
  // "typed", giving the 11 bytes checked below.
  PlaceCaret(3);
  QTest::keyClicks(pane(), QStringLiteral("typed"));
  const Text before = window.GetText(Control::LogBox);
  const int blocksBefore = pane()->document()->blockCount();
  pane()->verticalScrollBar()->setValue(0);
  // Both boxes are compared after the same layout, so the scroll bars can match exactly.
  VisualLines(pane());  // lays out what is there, as the plain box below will have

  const Text entry = FoundEntry(50000);
  window.AppendLog(entry);
  QCoreApplication::processEvents();

  EXPECT_EQ(window.GetText(Control::LogBox), before + entry);
  EXPECT_EQ(window.GetText(Control::LogBox).substr(0, 11), Gbk("初次使") + "typed");
  ExpectEndInView();
  // The scroll bar as a plain box shows it after the same append, the whole paragraph laid out.
  auto plain = PlainBox();
  plain->setPlainText(Shown(before));
  VisualLines(plain.get());
  plain->moveCursor(QTextCursor::End);
  plain->insertPlainText(Shown(entry));
  plain->ensureCursorVisible();
  QCoreApplication::processEvents();
  // The scroll range and position must equal those of a plain box holding the whole paragraph
  // uncut.
  EXPECT_EQ(pane()->verticalScrollBar()->maximum(), plain->verticalScrollBar()->maximum());
  EXPECT_EQ(pane()->verticalScrollBar()->value(), plain->verticalScrollBar()->value());

  const QStringList lines = VisualLines(pane());
  const int blocks = pane()->document()->blockCount() - blocksBefore;
  // Many blocks, and visual lines outnumbering them more than 16 to one, so each block holds many
  // lines rather than one.
  EXPECT_GT(blocks, 100);
  EXPECT_LT(blocks * 16, lines.size());
  EXPECT_EQ(lines, VisualLines(plain.get()));
}

struct AppendCase {
  const char* name;
  std::vector<Text> entries;
  // False for entries short enough to be left in one block.
  bool cut;  // whether the pane should hold a cut paragraph afterwards
};

TEST_F(LogPaneTest, EntriesShowTheLinesOfTheUncutTextAndReadBackAsWritten) {
  // 3000 digits with no break opportunity, so the wrap must fall inside a word.
  const Text digits = Repeated("0123456789", 300);
  const AppendCase cases[] = {
      {"normal entries are left whole", {Gbk("\r\n\r\n索引完成"), FoundEntry(40)}, false},
      {"a found list", {FoundEntry(3000)}, true},
      {"a short entry after a found list", {FoundEntry(3000), Gbk("\r\n\r\n索引完成\r\n")}, true},
      {"an entry going on with a cut paragraph", {FoundEntry(2000), Gbk("，") + Serials(2000, 4001)}, true},
      {"a short entry going on with a cut paragraph", {FoundEntry(2000), Gbk("，4001\r\n完成")}, true},
      {"a paragraph that grows long", {"\r\n" + digits, digits, "\r\n" + digits}, true},
      {"words and spaces", {"\r\n" + Repeated("lorem ipsum  dolor sit amet, consectetur ", 150)}, true},
      {"Chinese prose", {"\r\n" + Repeated(Gbk("创意工坊访问页面前缀可手动修改。（注意：）"), 250)}, true},
      {"names and brackets", {"\r\n" + Repeated(Gbk("【作者】Some_Author_Name_12345《名称》 "), 200)}, true},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the initial text, so one case's cuts cannot carry over into the next.
    window.SetText(Control::LogBox, InitialLogText());
    Text expected = InitialLogText();
    for (const Text& entry : c.entries) {
      window.AppendLog(entry);
      expected += entry;
    }
    EXPECT_EQ(window.GetText(Control::LogBox), expected);
    EXPECT_EQ(ContinuationBlocks(pane()) > 0, c.cut);
    // Cuts must not move a wrap: each visual line equals the line an uncut box shows.
    EXPECT_EQ(VisualLines(pane()), LinesOfAnUncutBox(Shown(expected)));
    EXPECT_TRUE(pane()->textCursor().atEnd());
    EXPECT_TRUE(pane()->viewport()->rect().contains(pane()->cursorRect()));
  }
}

TEST_F(LogPaneTest, SetTextCutsALongTextAndPutsTheCaretAtTheStart) {
  const Text text = Gbk("第一行\r\n") + Serials(5000) + Gbk("\r\n末行");
  window.SetText(Control::LogBox, text);
  EXPECT_EQ(window.GetText(Control::LogBox), text);
  // A long text set whole is cut too; the caret goes to the start and no undo step remains.
  EXPECT_GT(ContinuationBlocks(pane()), 0);
  EXPECT_EQ(pane()->textCursor().position(), 0);
  EXPECT_FALSE(pane()->document()->isUndoAvailable());
  // A short text replaces the old one together with all its cuts.
  window.SetText(Control::LogBox, "a\r\nb");
  EXPECT_EQ(window.GetText(Control::LogBox), "a\r\nb");
  EXPECT_EQ(ContinuationBlocks(pane()), 0);
}

TEST_F(LogPaneTest, AnEntryBeforeThePaneIsFirstShownIsCutOnlyOnceItHasItsWidth) {
  MainWindow hidden(dialogs);
  auto* log = hidden.findChild<LogPane*>(QStringLiteral("编辑框_查找结果"));
  // Before it is shown the pane has no width to cut by, so the long entry stays one block.
  hidden.AppendLog(FoundEntry(3000));
  EXPECT_EQ(hidden.GetText(Control::LogBox), InitialLogText() + FoundEntry(3000));
  EXPECT_EQ(ContinuationBlocks(log), 0);
  hidden.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden));
  // Once exposed, the next append to that paragraph cuts it, with lines matching an uncut box.
  hidden.AppendLog(Gbk("，") + Serials(1000, 6001));
  const Text expected = InitialLogText() + FoundEntry(3000) + Gbk("，") + Serials(1000, 6001);
  EXPECT_EQ(hidden.GetText(Control::LogBox), expected);
  EXPECT_GT(ContinuationBlocks(log), 0);
  EXPECT_EQ(VisualLines(log), LinesOfAnUncutBox(Shown(expected)));
}

struct EditCase {
  const char* name;
  // -1 is the end of the earlier block, since the cut's separator lies just before the later
  // block's start.
  int fromCut;     // the caret's document position relative to the cut's
  bool paste;      // paste "x" line break "y" rather than press Enter
  bool sameLines;  // the pane shows the same lines as before: the cut became the line break
};

TEST_F(LogPaneTest, LineBreaksTypedOrPastedAreRealAndUndoable) {
  const EditCase cases[] = {
      {"Enter inside a block", 5, false, false},
      {"Enter at the start of the later block", 0, false, true},
      {"Enter at the end of the earlier block", -1, false, true},
      {"paste inside a block", 5, true, false},
      {"paste at the start of the later block", 0, true, false},
      {"paste at the end of the earlier block", -1, true, false},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    window.SetText(Control::LogBox, InitialLogText());
    window.AppendLog(FoundEntry(3000));
    const QString original = pane()->LogicalText();
    const QStringList linesBefore = VisualLines(pane());
    const auto [cut, logicalCut] = FirstCut();
    pane()->setFocus();
    PlaceCaret(cut + c.fromCut);
    // Positions 0 and -1 both sit at logicalCut, because the separator between them holds no
    // character.
    const int at = logicalCut + std::max(c.fromCut, 0);
    QString expected = original;
    if (c.paste) {
      QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
      QTest::keyClick(pane(), Qt::Key_V, Qt::ControlModifier);
      expected.insert(at, QStringLiteral("x\ny"));
    } else {
      // An Enter at the cut makes it a real line break, so the lines stay as they were; one inside
      // a block, or a paste, changes them.
      QTest::keyClick(pane(), Qt::Key_Return);
      expected.insert(at, QLatin1Char('\n'));
    }
    EXPECT_EQ(pane()->LogicalText(), expected);
    EXPECT_EQ(window.GetText(Control::LogBox), MultiLineTextOf(expected));
    if (c.sameLines) {
      EXPECT_EQ(VisualLines(pane()), linesBefore);
    }
    QTest::keySequence(pane(), QKeySequence::Undo);
    EXPECT_EQ(pane()->LogicalText(), original);
    QTest::keySequence(pane(), QKeySequence::Redo);
    EXPECT_EQ(pane()->LogicalText(), expected);
    // The line break stays one when the text after it is typed over and deleted again.
    QTest::keyClick(pane(), Qt::Key_Z);
    QTest::keyClick(pane(), Qt::Key_Backspace);
    EXPECT_EQ(pane()->LogicalText(), expected);
  }
}

struct DeleteCase {
  const char* name;
  int fromCut;  // the caret's document position relative to the cut's
  Qt::Key key;
  int deleted;  // the deleted character's logical position relative to the cut's
};

TEST_F(LogPaneTest, BackspaceAndDeleteAtACutDeleteTheCharacterBeyondIt) {
  const DeleteCase cases[] = {
      {"Backspace at the start of the later block", 0, Qt::Key_Backspace, -1},
      {"Delete at the end of the earlier block", -1, Qt::Key_Delete, 0},
      {"Delete at the start of the later block", 0, Qt::Key_Delete, 0},
      {"Backspace at the end of the earlier block", -1, Qt::Key_Backspace, -1},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    window.SetText(Control::LogBox, InitialLogText());
    window.AppendLog(FoundEntry(3000));
    const QString original = pane()->LogicalText();
    const auto [cut, logicalCut] = FirstCut();
    pane()->setFocus();
    PlaceCaret(cut + c.fromCut);
    QTest::keyClick(pane(), c.key);
    EXPECT_EQ(pane()->LogicalText(), QString(original).remove(logicalCut + c.deleted, 1));
    // The caret ends where the removed character was: at logicalCut for a removal after the cut,
    // one before it for a removal before it.
    EXPECT_EQ(pane()->LogicalPosition(pane()->textCursor().position()), logicalCut + std::min(c.deleted, 0));
    QTest::keySequence(pane(), QKeySequence::Undo);
    EXPECT_EQ(pane()->LogicalText(), original);
  }
}

TEST_F(LogPaneTest, ASelectionAcrossACutIsSelectedCopiedAndCutAsTheLogicalText) {
  window.AppendLog(FoundEntry(3000));
  const QString original = pane()->LogicalText();
  const auto [cut, logicalCut] = FirstCut();
  // SelectText counts GBK bytes: the characters around the cut are digits and full-width commas.
  const int firstByte = static_cast<int>(MultiLineTextOf(original.left(logicalCut - 4)).size());
  const int bytes = static_cast<int>(MultiLineTextOf(original.mid(logicalCut - 4, 9)).size());
  window.SelectText(Control::LogBox, firstByte, bytes);
  const QTextCursor selection = pane()->textCursor();
  // Ten document positions, cut - 5 up to cut + 5, hold the nine logical characters, because the
  // cut's separator holds none.
  EXPECT_EQ(selection.selectionStart(), cut - 1 - 4);
  EXPECT_EQ(selection.selectionEnd(), cut + 5);

  pane()->setFocus();
  QTest::keySequence(pane(), QKeySequence::Copy);
  // Copy and cut give the logical text with no separator, and a paste restores the paragraph.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), original.mid(logicalCut - 4, 9));
  QTest::keySequence(pane(), QKeySequence::Cut);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), original.mid(logicalCut - 4, 9));
  EXPECT_EQ(pane()->LogicalText(), QString(original).remove(logicalCut - 4, 9));
  QTest::keySequence(pane(), QKeySequence::Paste);
  EXPECT_EQ(pane()->LogicalText(), original);

  // A selection inside one block is Qt's own, rich text included.
  window.SelectText(Control::LogBox, 0, 6);
  QTest::keySequence(pane(), QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("初次使"));
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasHtml());
}

TEST_F(LogPaneTest, ArrowsStepOverACutAsOverNoCharacter) {
  window.AppendLog(FoundEntry(3000));
  const auto [cut, logicalCut] = FirstCut();
  pane()->setFocus();
  // Starts one character past the cut, at logical position logicalCut + 1.
  PlaceCaret(cut + 1);
  const auto logicalCaret = [this] { return pane()->LogicalPosition(pane()->textCursor().position()); };
  for (int step = 1; step <= 3; ++step) {
    // Each Left moves one logical character: the step from the later block's start lands before
    // the last character of the earlier block, not on the separator.
    QTest::keyClick(pane(), Qt::Key_Left);
    EXPECT_EQ(logicalCaret(), logicalCut + 1 - step);
  }
  for (int step = 1; step <= 3; ++step) {
    QTest::keyClick(pane(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(logicalCaret(), logicalCut - 2 + step);
  }
  // Shift+Right from logicalCut - 2 selects three characters across the cut.
  QTest::keySequence(pane(), QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), pane()->LogicalText().mid(logicalCut - 2, 3));
}

TEST_F(LogPaneTest, AnEntryAfterTheShortRestOfACutParagraphKeepsItsLineBreaks) {
  window.AppendLog(FoundEntry(3000));
  const int cut = FirstCut().first;
  const int paragraph = pane()->document()->findBlock(cut - 1).position();
  pane()->setFocus();
  // The user deletes all of the list but its first and last few characters, keeping the cut between them.
  QTextCursor selection = pane()->textCursor();
  // Deletes from the cut up to the last 3 characters; characterCount counts one final separator,
  // hence the 4.
  selection.setPosition(cut);
  selection.setPosition(pane()->document()->characterCount() - 4, QTextCursor::KeepAnchor);
  pane()->setTextCursor(selection);
  QTest::keyClick(pane(), Qt::Key_Delete);
  // Keeps the first 2 characters of the earlier block, so the cut now parts 序号 from the last 3
  // serial characters.
  selection.setPosition(paragraph + 2);
  selection.setPosition(cut - 1, QTextCursor::KeepAnchor);
  pane()->setTextCursor(selection);
  QTest::keyClick(pane(), Qt::Key_Delete);
  const Text rest = window.GetText(Control::LogBox);
  ASSERT_TRUE(rest.ends_with(Gbk("序号") + Serials(3000).substr(Serials(3000).size() - 3)));

  // The appended entry goes after that short rest with its CRLFs intact.
  window.AppendLog(Gbk("\r\n\r\n索引完成"));
  EXPECT_EQ(window.GetText(Control::LogBox), rest + Gbk("\r\n\r\n索引完成"));
}

TEST_F(LogPaneTest, UndoTakesBackAWholeLongEntryAndRedoBringsItBackWhole) {
  const QString before = pane()->LogicalText();
  window.AppendLog(FoundEntry(3000));
  const QString after = pane()->LogicalText();
  pane()->setFocus();
  // One undo takes back the whole long entry, and its continuation blocks go with it.
  QTest::keySequence(pane(), QKeySequence::Undo);
  EXPECT_EQ(pane()->LogicalText(), before);
  EXPECT_EQ(ContinuationBlocks(pane()), 0);
  QTest::keySequence(pane(), QKeySequence::Redo);
  EXPECT_EQ(pane()->LogicalText(), after);
  EXPECT_GT(ContinuationBlocks(pane()), 0);
}

}  // namespace
}  // namespace quorvane::app
