/*
 * Checks ModListView, the 14-column mod list, through the window fixture's list() helper. It
 * covers the columns and settings, cell texts and check marks held as GBK bytes, with out-of-range
 * reads giving empty text or -1, and the painting model that Flush brings up to date. Most tests
 * set the program's selections, which move neither the view's current index nor raise events,
 * against the user's clicks and keys, which may raise a focused-row-changed event carrying the row
 * current at that moment. The rest cover the right-click menu by mouse and keyboard, double
 * clicks, the deferred scrolling of EnsureVisible and large batches of selections.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <array>
#include <random>

#include "ShownSelection.h"
#include "WindowFixture.h"
#include "text/Text.h"

namespace quorvane::app {
namespace {

using text::Gbk;
using text::Text;
using FocusEvents = std::vector<int>;  // the current row at each focused-row-changed event

class ModListViewTest : public testing::WindowFixture {
 protected:
  // Rows reported by focused-row-changed events, in the order raised, so a test compares the whole
  // sequence since its last raised.clear().
  FocusEvents FocusRaised() const {
    FocusEvents rows;
    for (const auto& e : raised) {
      if (e.event == Event::kFocusedRowChanged) rows.push_back(e.currentRow);
    }
    return rows;
  }
  // Counts only double clicks raised by the list itself, not by other controls.
  int DoubleClicks() const {
    return static_cast<int>(std::count_if(raised.begin(), raised.end(), [](const auto& e) {
      return e.event == Event::kDoubleClicked && e.control == "超级列表框1";
    }));
  }
  int TopRow() {
    // Flush first, so a scroll that EnsureVisible has only scheduled reaches the view before
    // rowAt(0) reads the top row.
    list().Flush();
    return list().rowAt(0);
  }
  // Rows the view paints as selected, to compare with SelectedRows, the list's own record.
  std::vector<int> ViewSelectedRows() { return testing::RowsShownSelected(list()); }
};

TEST_F(ModListViewTest, HasTheColumnsAndSettingsOfTheModList) {
  const char* headers[] = {"序号",  "编码",  "名称",  "作者",  "图片地址", "是否失效", "描述1",
                           "描述2", "描述3", "描述4", "描述5", "描述6",    "描述7",    "描述8"};
  const int widths[] = {64, 96, 448, 192, 640, 60, 800, 800, 800, 800, 800, 800, 800, 800};
  ASSERT_EQ(list().model()->columnCount(), 14);
  for (int column = 0; column < 14; ++column) {
    EXPECT_EQ(list().model()->headerData(column, Qt::Horizontal).toString(),
              QString::fromUtf8(headers[column]));
    EXPECT_EQ(list().horizontalHeader()->sectionSize(column), widths[column]) << column;
  }
  EXPECT_EQ(list().selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list().selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(list().editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(list().showGrid());
  EXPECT_FALSE(list().isSortingEnabled());
  EXPECT_FALSE(list().verticalHeader()->isVisible());
  // Inactive and active highlights share one colour, so the selection looks the same when the list
  // loses focus.
  EXPECT_EQ(list().palette().color(QPalette::Inactive, QPalette::Highlight),
            list().palette().color(QPalette::Active, QPalette::Highlight));

  Fill(30);
  // 22 whole rows fit; at most a 23rd shows in part.
  const int rowHeight = list().rowHeight(0);
  EXPECT_EQ(list().WholeRowsVisible(), 22);
  EXPECT_GE(list().viewport()->height(), 22 * rowHeight);
  EXPECT_LT(list().viewport()->height(), 23 * rowHeight);
  // All rows share the first row's height, so whole rows can be counted by height.
  for (int row = 1; row < 30; ++row) EXPECT_EQ(list().rowHeight(row), rowHeight);
}

TEST_F(ModListViewTest, CellsRowsAndChecksWithMissingRowsReadingEmpty) {
  // InsertRow returns the new row's index and fills column 0 with the given text.
  EXPECT_EQ(list().InsertRow("1"), 0);
  EXPECT_EQ(list().InsertRow(Gbk("二")), 1);
  list().SetCellText(1, 2, Gbk("名称"));
  // A shorter text replaces a longer one in the same cell with nothing left over.
  list().SetCellText(1, 2, "shorter");
  list().SetCellText(1, 13, "last");
  list().SetCellText(1, 5, Gbk("真"));
  // Writes to a missing row or to column 14, one past the last, are ignored: the row count stays
  // 2.
  list().SetCellText(2, 0, "no such row");
  list().SetCellText(0, 14, "no such column");
  EXPECT_EQ(list().RowCount(), 2);
  EXPECT_EQ(list().CellText(1, 0), Gbk("二"));
  EXPECT_EQ(list().CellText(1, 2), "shorter");
  EXPECT_EQ(list().CellText(1, 13), "last");
  // An unwritten cell, a missing row, a negative row and a missing column all read as empty text.
  EXPECT_EQ(list().CellText(1, 1), "");
  EXPECT_EQ(list().CellText(2, 0), "");
  EXPECT_EQ(list().CellText(-1, 0), "");
  EXPECT_EQ(list().CellText(0, 14), "");
  // Joined cells.
  Text scratch;
  list().SetCellText(1, 12, "next to ");
  // JoinedCells concatenates the columns from first to last inclusive into scratch: columns 12 and
  // 13 give "next to " plus "last".
  EXPECT_EQ(list().JoinedCells(1, 12, 13, scratch), "next to last");
  // Columns 2 to 5 join "shorter", two empty cells and the GBK 真.
  EXPECT_EQ(list().JoinedCells(1, 2, 5, scratch), "shorter" + Gbk("真"));
  // A last column past 13 is cut at 13, and a missing row joins to empty text.
  EXPECT_EQ(list().JoinedCells(1, 13, 20, scratch), "last");
  EXPECT_EQ(list().JoinedCells(2, 0, 13, scratch), "");
  // Check gives 0 for unticked, 1 for ticked and -1 for a row that does not exist.
  EXPECT_EQ(list().Check(0), 0);
  list().SetCheck(1, 1);
  EXPECT_EQ(list().Check(1), 1);
  EXPECT_EQ(list().Check(2), -1);
  EXPECT_EQ(list().Check(-1), -1);
  list().SetCheck(1, 0);
  EXPECT_EQ(list().Check(1), 0);

  // What the view paints.
  list().Flush();
  // After Flush the model shows the GBK cells decoded for display, puts the check box in column 0
  // and lets no cell be edited.
  const QAbstractItemModel& model = *list().model();
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("二"));
  EXPECT_EQ(model.data(model.index(1, 5)).toString(), QStringLiteral("真"));
  EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);

  // DeleteAllRows empties both the list and the model and leaves no current row.
  list().DeleteAllRows();
  EXPECT_EQ(list().RowCount(), 0);
  EXPECT_EQ(list().CurrentRow(), -1);
  EXPECT_EQ(list().Check(0), -1);
  EXPECT_EQ(list().model()->rowCount(), 0);
}

TEST_F(ModListViewTest, CellsKeepTheirTextsThroughAnyOrderOfWrites) {
  // Rows filled in order, then every cell rewritten longer round after round, as the long operations
  // do, then cells rewritten at random with texts that grow, shrink and empty: cells move often enough
  // that the room they leave behind is given back several times over.
  constexpr int kRows = 300;
  // The text each cell should hold, kept beside the list and compared cell by cell and as a joined
  // row.
  std::vector<std::array<Text, window::kColumnCount>> expected(kRows);
  const auto check = [&] {
    Text scratch;
    for (int row = 0; row < kRows; ++row) {
      Text joined;
      for (int column = 0; column < window::kColumnCount; ++column) {
        // An ASSERT inside the lambda returns only from the lambda, ending this check at the first
        // wrong cell.
        ASSERT_EQ(list().CellText(row, column), expected[row][column])
            << "row " << row << " column " << column;
        joined += expected[row][column];
      }
      ASSERT_EQ(list().JoinedCells(row, 0, 13, scratch), joined) << "row " << row;
    }
  };
  const auto write = [&](int row, int column, const Text& value) {
    list().SetCellText(row, column, value);
    expected[row][column] = value;
  };
  for (int row = 0; row < kRows; ++row) {
    // Column 0 starts as the 1-based row number, 1 to 300.
    expected[row][0] = std::to_string(row + 1);
    list().InsertRow(expected[row][0]);
  }
  // A fixed seed gives the same sequence of writes on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int round = 1; round <= 6; ++round) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 1; column < window::kColumnCount; ++column)
        write(row, column, Text(round * 30, static_cast<char>('a' + random() % 26)));
    }
    check();
  }
  for (int step = 0; step < 40000; ++step) {
    // One write in four empties the cell; the rest take a length from 0 to 299, and column 0 can
    // be rewritten too.
    const Text value(random() % 4 == 0 ? 0 : random() % 300, static_cast<char>('a' + random() % 26));
    write(static_cast<int>(random() % kRows), static_cast<int>(random() % window::kColumnCount), value);
    // A full check at steps 0, 5000 and so on up to 35000, and once more after the last step.
    if (step % 5000 == 0) check();
  }
  check();
}

TEST_F(ModListViewTest, ProgramSelectionNeitherMovesTheFocusNorRaisesTheEvent) {
  Fill(40);
  // The user's click selects row 5; the program then adds 30 and 2, while 40 and -1 lie outside
  // the 40 rows and are ignored.
  ClickRow(5);
  raised.clear();
  list().SelectRow(30);
  list().SelectRow(2);
  list().SelectRow(40);  // missing
  list().SelectRow(-1);
  // CurrentRow reports 2, the row the program selected last, while the view's own current index
  // stays on 5.
  EXPECT_EQ(list().CurrentRow(), 2);
  EXPECT_EQ(list().SelectedCount(), 3);
  EXPECT_EQ(list().SelectedRows(), (std::vector<int>{2, 5, 30}));
  // Deselecting 2 brings CurrentRow back to 5; deselecting row 99, which is missing, changes
  // nothing.
  list().DeselectRow(2);
  list().DeselectRow(99);
  EXPECT_EQ(list().CurrentRow(), 5);
  EXPECT_EQ(list().SelectedRows(), (std::vector<int>{5, 30}));
  EXPECT_EQ(ViewSelectedRows(), (std::vector<int>{5, 30}));
  EXPECT_EQ(list().currentIndex().row(), 5);
  // qWait(0) lets queued events run, so any event the selections had queued would arrive before
  // the check.
  QTest::qWait(0);
  EXPECT_TRUE(FocusRaised().empty());

  // With no row left selected, CurrentRow is -1 and the view paints none.
  list().DeselectRow(5);
  list().DeselectRow(30);
  EXPECT_EQ(list().CurrentRow(), -1);
  EXPECT_TRUE(ViewSelectedRows().empty());
}

TEST_F(ModListViewTest, AUserClickMovesTheFocusOnceAndTheHandlerSeesTheNewSelection) {
  Fill(10);
  ClickRow(3);
  EXPECT_EQ(FocusRaised(), (FocusEvents{3}));
  ClickRow(3);  // already focused
  EXPECT_EQ(FocusRaised(), (FocusEvents{3}));

  // Ctrl+click adds row 1 and raises an event with 1 as the current row.
  ClickRow(1, Qt::ControlModifier);
  EXPECT_EQ(FocusRaised(), (FocusEvents{3, 1}));
  EXPECT_EQ(list().SelectedRows(), (std::vector<int>{1, 3}));
  // Shift+click extends from the anchor at 1 to 6 and raises a third event, which reports row 1.
  ClickRow(6, Qt::ShiftModifier);
  EXPECT_EQ(list().SelectedRows(), (std::vector<int>{1, 2, 3, 4, 5, 6}));

  // The keyboard moves the focus too.
  QTest::keyClick(&list(), Qt::Key_Down);
  // Down moves from 6 to 7, raises 7 and leaves row 7 alone selected.
  EXPECT_EQ(FocusRaised(), (FocusEvents{3, 1, 1, 7}));
  EXPECT_EQ(list().SelectedRows(), (std::vector<int>{7}));
}

// A click that leaves no row selected (on the blank area below the rows, with either button, or a Ctrl+click
// that unselects the only selected row) raises nothing: the details keep showing the row they show.
TEST_F(ModListViewTest, AClickThatLeavesNoRowSelectedRaisesNothing) {
  Fill(3);
  // A point 5 pixels above the viewport's bottom, below the three rows.
  const QPoint blank(100, list().viewport()->height() - 5);
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    ClickRow(1);
    ASSERT_EQ(FocusRaised().back(), 1);
    raised.clear();
    // Either button there clears the current row without raising anything.
    QTest::mouseClick(list().viewport(), button, {}, blank);
    EXPECT_EQ(list().CurrentRow(), -1);
    EXPECT_TRUE(FocusRaised().empty());
  }
  ClickRow(1);
  raised.clear();
  // Ctrl+click on the only selected row unselects it, again with no event.
  ClickRow(1, Qt::ControlModifier);
  EXPECT_EQ(list().CurrentRow(), -1);
  EXPECT_TRUE(FocusRaised().empty());
}

// The menu key and Shift+F10 open the right-click menu at the focused row; Down and Return choose its first
// item, which acts on that row.
TEST_F(ModListViewTest, TheMenuKeyAndShiftF10OpenTheMenuAtTheFocusedRow) {
  Fill(5);
  ClickRow(3);
  // The menu is a child of the list, found once and reused for both keys.
  auto* menu = list().findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                       std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
    raised.clear();
    QTest::keyClick(&list(), key, modifiers);
    ASSERT_TRUE(menu->isVisible());
    // The menu opens with no active item, so one Down reaches the first item.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].control, std::string("菜单_打开创意工坊页面"));
    EXPECT_EQ(raised[0].event, Event::kMenuChosen);
    // The event's key carries the focused row, 3, which the chosen item acts on.
    EXPECT_EQ(raised[0].key, 3);
  }
  QStringList captions;
  // Separators read as "-": three row items, a separator, then four items over the whole list.
  for (const QAction* item : menu->actions())
    captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
  EXPECT_EQ(captions,
            (QStringList{QStringLiteral("在浏览器中打开创意工坊页面"), QStringLiteral("打开MOD文件夹"),
                         QStringLiteral("复制编码"), QStringLiteral("-"), QStringLiteral("批量获取MOD信息"),
                         QStringLiteral("检查失效和更新"), QStringLiteral("选择合集中的MOD"),
                         QStringLiteral("导出选中的MOD列表...")}));
  // Down reaches every item, the last one too.
  raised.clear();
  QTest::keyClick(&list(), Qt::Key_Menu);
  ASSERT_TRUE(menu->isVisible());
  // Seven Downs pass over the separator and reach the last of the seven items.
  for (int down = 0; down < 7; ++down) QTest::keyClick(menu, Qt::Key_Down);
  ASSERT_NE(menu->activeAction(), nullptr);
  EXPECT_EQ(menu->activeAction()->objectName(), QStringLiteral("菜单_导出选中的MOD列表"));
  QTest::keyClick(menu, Qt::Key_Return);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].control, std::string("菜单_导出选中的MOD列表"));
}

// Below the rows the menu has no row to act on: only the steps over the whole list can be chosen.
TEST_F(ModListViewTest, TheMenuBelowTheRowsOffersOnlyTheStepsOverTheWholeList) {
  Fill(2);
  const QPoint blank(100, list().viewport()->height() - 5);
  // A mouse menu event sent straight to the viewport at a point below the two rows.
  QContextMenuEvent event(QContextMenuEvent::Mouse, blank, list().viewport()->mapToGlobal(blank));
  QApplication::sendEvent(list().viewport(), &event);
  auto* menu = list().findChild<QMenu*>();
  ASSERT_TRUE(menu->isVisible());
  std::vector<bool> enabled;
  for (const QAction* item : menu->actions()) {
    if (!item->isSeparator()) enabled.push_back(item->isEnabled());
  }
  // The three items that need a row are disabled, and the four over the whole list stay enabled.
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, true, true, true, true}));
  menu->close();
}

TEST_F(ModListViewTest, FocusGivenByTheProgramIsNoFocusedRow) {
  Fill(5);
  window.activateWindow();
  // GiveFocus puts keyboard focus on the list from code; that moves no row and raises nothing.
  window.GiveFocus(window::Control::ModListView);
  QTest::qWait(0);
  EXPECT_TRUE(FocusRaised().empty());
  // The first user click afterwards raises its row as usual.
  ClickRow(0);
  EXPECT_EQ(FocusRaised(), (FocusEvents{0}));
}

TEST_F(ModListViewTest, ResettingTheListRaisesNothing) {
  Fill(5);
  ClickRow(2);
  raised.clear();
  // Deleting all rows and filling again raises nothing, and a click on row 2 afterwards raises 2
  // again even though it was the row clicked before, so the reset forgets the old focused row.
  list().DeleteAllRows();
  Fill(5);
  QTest::qWait(0);
  EXPECT_TRUE(FocusRaised().empty());
  ClickRow(2);
  EXPECT_EQ(FocusRaised(), (FocusEvents{2}));
}

TEST_F(ModListViewTest, TheUserTogglesChecksByTheBoxOrTheSpaceBar) {
  Fill(5);
  ClickRow(2);
  // Space toggles the check of the focused row, row 2, on and then off.
  QTest::keyClick(&list(), Qt::Key_Space);
  EXPECT_EQ(list().Check(2), 1);
  QTest::keyClick(&list(), Qt::Key_Space);
  EXPECT_EQ(list().Check(2), 0);

  // Builds the style option the view would paint row 4's first cell with, to find where the style
  // draws its check box.
  QStyleOptionViewItem option;
  option.initFrom(list().viewport());
  option.rect = list().visualRect(list().model()->index(4, 0));
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  const QRect box = list().style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list());
  // Clicking the box's centre ticks row 4 only; row 2 stays unticked.
  QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_EQ(list().Check(4), 1);
  EXPECT_EQ(list().Check(2), 0);
}

TEST_F(ModListViewTest, DoubleClicksOnARowAndBelowTheRowsAreRaised) {
  Fill(3);
  // A double click on row 1 raises one double click and moves the focus to row 1.
  QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, RowCentre(1));
  EXPECT_EQ(DoubleClicks(), 1);
  EXPECT_EQ(FocusRaised(), (FocusEvents{1}));
  // A double click below the rows is raised as well.
  QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, QPoint(100, list().viewport()->height() - 5));
  EXPECT_EQ(DoubleClicks(), 2);
  // A right-button double click raises nothing more.
  QTest::mouseDClick(list().viewport(), Qt::RightButton, {}, RowCentre(1));
  EXPECT_EQ(DoubleClicks(), 2);
}

TEST_F(ModListViewTest, EnsureVisibleScrollsTheLeast) {
  Fill(100);
  struct Step {
    int row;
    int top;
  };
  // Below the view: the row becomes the last whole row; above: the first; inside: nothing moves.
  for (const Step& step : {Step{58, 37}, Step{11, 11}, Step{20, 11}, Step{33, 12}, Step{99, 78},
                           Step{100, 78}, Step{-1, 78}, Step{0, 0}}) {
    list().EnsureVisible(step.row);
    EXPECT_EQ(TopRow(), step.top) << "row " << step.row;
  }
  // Many calls before the view is told: only the last position counts.
  for (int row = 0; row < 100; ++row) list().EnsureVisible(row);
  list().EnsureVisible(50);
  EXPECT_EQ(TopRow(), 50);
  // The user's own scrolling is where the next call starts from.
  list().verticalScrollBar()->setValue(10);
  list().EnsureVisible(40);
  EXPECT_EQ(TopRow(), 19);
}

TEST_F(ModListViewTest, ManyScatteredSelectionsReachTheViewInOneBatch) {
  Fill(2000);
  // Even rows 0 to 1998, a thousand selections spread apart.
  for (int row = 0; row < 2000; row += 2) list().SelectRow(row);
  EXPECT_EQ(list().SelectedCount(), 1000);
  // The view paints the same thousand rows as selected.
  EXPECT_EQ(ViewSelectedRows().size(), 1000u);
  // A user click then replaces the selection as usual.
  ClickRow(list().rowAt(0) + 1);
  EXPECT_EQ(list().SelectedCount(), 1);
}

TEST_F(ModListViewTest, TheUserGoesOnFromTheProgramsSelectionAndTheProgramFromTheUsers) {
  Fill(60);
  // The program selects 2, 4 and 40; a Ctrl+click on 6 then adds to them instead of starting over.
  for (int row : {2, 4, 40}) list().SelectRow(row);
  EXPECT_EQ(ViewSelectedRows(), (std::vector<int>{2, 4, 40}));
  ClickRow(6, Qt::ControlModifier);
  EXPECT_EQ(list().SelectedRows(), (std::vector<int>{2, 4, 6, 40}));
  EXPECT_EQ(ViewSelectedRows(), (std::vector<int>{2, 4, 6, 40}));

  // Rows the user selected and the program deselects stay deselected at the user's next click.
  list().DeselectRow(6);
  list().DeselectRow(2);
  EXPECT_EQ(ViewSelectedRows(), (std::vector<int>{4, 40}));
  ClickRow(8, Qt::ControlModifier);
  EXPECT_EQ(list().SelectedRows(), (std::vector<int>{4, 8, 40}));
  // Shift+click from 8 to 10 adds 9 and 10 and keeps the program's 4 and 40.
  ClickRow(10, Qt::ShiftModifier);
  EXPECT_EQ(list().SelectedRows(), (std::vector<int>{4, 8, 9, 10, 40}));
  EXPECT_EQ(ViewSelectedRows(), (std::vector<int>{4, 8, 9, 10, 40}));
  // A plain click replaces the whole selection with row 12.
  ClickRow(12);
  EXPECT_EQ(list().SelectedRows(), (std::vector<int>{12}));
  EXPECT_EQ(ViewSelectedRows(), (std::vector<int>{12}));
}

}  // namespace
}  // namespace quorvane::app
