// The mod list 超级列表框1: a table view over ModListModel that is the operations' ModList.
//
// The operations may select tens of thousands of rows and bring rows into view tens of thousands of times
// in one run, so both are kept here (RowSelection, the top row): the top row is handed to Qt once, in
// Flush, before events next run; the selection is painted from RowSelection and handed to Qt's selection
// model only when the user's input needs it. The user's own clicks and keys go through Qt and are copied
// back into RowSelection.
#pragma once

#include <QMenu>
#include <QTableView>

#include <optional>

#include "app/ModListModel.h"
#include "app/RowSelection.h"
#include "window/ModList.h"

namespace quorvane::app {

// Header widths of the 14 columns.
inline constexpr int kColumnWidths[window::kColumnCount] = {64,  96,  448, 192, 640, 60,  800,
                                                            800, 800, 800, 800, 800, 800, 800};
// Rows are as tall as makes this many whole rows fit in the list.
inline constexpr int kWholeRowsInView = 22;

class ModListView : public QTableView, public window::ModList {
  Q_OBJECT

 public:
  explicit ModListView(QWidget* parent = nullptr);

  int RowCount() const override { return model_.Count(); }
  int InsertRow(const Text& column0) override;
  void SetCellText(int row, int column, const Text& value) override;
  Text CellText(int row, int column) const override;
  std::string_view JoinedCells(int row, int firstColumn, int lastColumn, Text& scratch) const override;
  int CurrentRow() const override { return selection_.Lowest(); }
  void SelectRow(int row) override;
  void DeselectRow(int row) override;
  int SelectedCount() const override { return selection_.Count(); }
  std::vector<int> SelectedRows() const override { return selection_.Rows(); }
  int Check(int row) const override;
  void SetCheck(int row, int value) override;
  void EnsureVisible(int row) override;
  void DeleteAllRows() override;

  // Hands the rows, cells, selection and scroll position changed by operations to the view.
  void Flush();
  // Whole rows the visible area holds.
  int WholeRowsVisible() const;

 signals:
  // The user moved the focus, by mouse or keyboard, to a row that was not focused.
  void focusedRowChanged();
  // The left button was double-clicked over the list, on a row or below them.
  void listDoubleClicked();
  // An item of the right-click menu was chosen; row is the one the menu was opened at, -1 for none.
  void menuChosen(const QObject* item, int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void ScheduleFlush();
  // Gives Qt's selection model the list's selection, which Qt's own handling of input starts from.
  void CatchUpQtSelection();
  void CopyUserSelection(const QItemSelection& selected, const QItemSelection& deselected);
  // Runs Qt's handling of one input event and answers whether it moved the focus; nested handling (a
  // double-click that Qt turns into a press) answers it once, for the outermost event.
  template <typename BaseHandler>
  bool UserInput(BaseHandler&& base, bool changesSelection = true);
  void FitRowHeight();
  // Raises focusedRowChanged when a row is current.
  void AnnounceFocusedRow();
  // The right-click menu at a point of the screen, for row (-1: the items that need a row are disabled).
  void OpenMenu(int row, const QPoint& at);
  void OpenMenuAtFocusedRow();

  ModListModel model_;
  RowSelection selection_;
  bool selectionToApply_ = false;
  bool qtSelectionBehind_ = false;
  bool applyingSelection_ = false;
  std::optional<int> topRowToApply_;
  bool flushScheduled_ = false;
  int inputDepth_ = 0;
  // Between a press and its release: whether the press moved the focus, and the current row before it.
  bool focusMovedAtPress_ = false;
  int rowAtPress_ = -1;
  QMenu* menu_;
  // The items that act on the row the menu was opened at.
  std::vector<QAction*> rowItems_;
  int menuRow_ = -1;
};

}  // namespace quorvane::app
