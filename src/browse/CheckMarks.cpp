/*
 * Check-mark commands over the list: marks are set with SetCheck, counted by scanning every row
 * for Check() == 1, and reported as log lines.
 */
#include "browse/CheckMarks.h"

namespace quorvane::browse {

void CheckSelectedRows(window::ModList& list, window::Window& window) {
  const std::vector<int> selected = list.SelectedRows();
  for (int row : selected) list.SetCheck(row, 1);

  std::vector<text::Text> serials;
  // Collects all checked rows, not just the newly selected ones. With 3 rows checked earlier and 2
  // selected now, one of them already checked, the log shows 2, then 4.
  for (int row = 0; row < list.RowCount(); ++row) {
    if (list.Check(row) == 1) serials.push_back(list.CellText(row, 0));
  }
  window.AppendLog(text::Gbk("\r\n\r\n本次选择MOD个数：") +
                   text::Decimal(static_cast<long long>(selected.size())));
  window.AppendLog(text::Gbk("\r\n当前共选择MOD个数：") +
                   text::Decimal(static_cast<long long>(serials.size())));
  window.AppendLog(text::Gbk("\r\n序号分别是：") + text::JoinWithComma(serials));
  window.GiveFocus(window::Control::ModListView);
}

void CheckAllRows(window::ModList& list, window::Feedback& window) {
  for (int row = 0; row < list.RowCount(); ++row) list.SetCheck(row, 1);
  // Every row was just checked, so the count is the row count.
  window.AppendLog(text::Gbk("\r\n\r\n已选择MOD个数：") + text::Decimal(list.RowCount()));
}

void UncheckAllRows(window::ModList& list, window::Feedback& window) {
  for (int row = 0; row < list.RowCount(); ++row) list.SetCheck(row, 0);
  window.AppendLog(text::Gbk("\r\n\r\n已选择MOD个数：0"));
}

}  // namespace quorvane::browse
