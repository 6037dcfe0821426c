/*
 * Keeps a mod list in memory for tests. Each row is an array of kColumnCount cells, and InsertRow
 * and DeleteAllRows keep rows_, checks_ and selected_ the same length. Rows or columns out of
 * range are ignored, or answered with an empty text or -1. EnsureVisible records every call and
 * scrolls topRow over a window of visibleRows.
 */
#include "FakeModList.h"

#include <algorithm>

namespace quorvane::testing {

int FakeModList::InsertRow(const Text& column0) {
  rows_.emplace_back();
  rows_.back()[0] = column0;
  checks_.push_back(false);
  selected_.push_back(false);
  return RowCount() - 1;
}

void FakeModList::SetCellText(int row, int column, const Text& value) {
  if (Exists(row) && column >= 0 && column < window::kColumnCount) rows_[row][column] = value;
}

Text FakeModList::CellText(int row, int column) const {
  if (!Exists(row) || column < 0 || column >= window::kColumnCount) return {};
  return rows_[row][column];
}

// The current row is the first selected row, or -1 when none is selected.
int FakeModList::CurrentRow() const {
  for (int r = 0; r < RowCount(); ++r) {
    if (selected_[r]) return r;
  }
  return -1;
}

void FakeModList::SelectRow(int row) {
  if (Exists(row)) selected_[row] = true;
}

void FakeModList::DeselectRow(int row) {
  if (Exists(row)) selected_[row] = false;
}

int FakeModList::SelectedCount() const {
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

std::vector<int> FakeModList::SelectedRows() const {
  std::vector<int> rows;
  for (int r = 0; r < RowCount(); ++r) {
    if (selected_[r]) rows.push_back(r);
  }
  return rows;
}

int FakeModList::Check(int row) const {
  // -1 marks a row that does not exist; otherwise 1 means ticked and 0 not.
  return Exists(row) ? (checks_[row] ? 1 : 0) : -1;
}

void FakeModList::SetCheck(int row, int value) {
  if (Exists(row)) checks_[row] = value != 0;
}

void FakeModList::EnsureVisible(int row) {
  // Every call is recorded, even for a row that does not exist.
  ensureVisibleCalls.push_back(row);
  if (!Exists(row)) return;
  // Scrolls the least needed. With topRow 0 and visibleRows 10, row 15 sets topRow to 6, which
  // makes it the last visible row.
  if (row < topRow) {
    topRow = row;
  } else if (row >= topRow + visibleRows) {
    topRow = row - visibleRows + 1;
  }
}

void FakeModList::DeleteAllRows() {
  rows_.clear();
  checks_.clear();
  selected_.clear();
  topRow = 0;
}

int FakeModList::AddRow(const std::vector<Text>& cells) {
  const int row = InsertRow(cells.empty() ? Text() : cells[0]);
  // Cells beyond kColumnCount are dropped, and an empty list gives a row of empty cells.
  for (size_t c = 1; c < cells.size() && c < window::kColumnCount; ++c) rows_[row][c] = cells[c];
  return row;
}

void FakeModList::Fill(int n) {
  // Fill(3) adds the rows 1|101, 2|102 and 3|103 in the first two columns.
  for (int i = 1; i <= n; ++i) AddRow({std::to_string(i), std::to_string(100 + i)});
}

std::vector<int> FakeModList::CheckedRows() const {
  std::vector<int> rows;
  for (int r = 0; r < RowCount(); ++r) {
    if (checks_[r]) rows.push_back(r);
  }
  return rows;
}

}  // namespace quorvane::testing
