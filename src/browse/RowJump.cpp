/*
 * Jumping to a typed row number. JumpToRow parses the jump box and shows details for that number
 * even when no such row exists. It then makes that row the only selection and scrolls it to the
 * top through ScrollRowToTop, which first brings a later row into view, then the target.
 * OnJumpBoxKey runs the jump on Enter.
 */
#include "browse/RowJump.h"

#include <limits>

#include "browse/Details.h"

namespace quorvane::browse {
namespace {

using window::Control;

// Rows are ints in the list, but typed numbers are not: a row beyond int is simply a row that does not
// exist, for which the list does nothing.
bool IsListRow(const window::ModList& list, long long row) {
  // Compared as long long before any narrowing, so a number above the int range is just out of
  // range.
  return row >= 0 && row < list.RowCount();
}

void EnsureVisible(window::ModList& list, long long row) {
  if (IsListRow(list, row)) list.EnsureVisible(static_cast<int>(row));
}

}  // namespace

void ScrollRowToTop(window::ModList& list, long long t, int lead) {
  const long long count = list.RowCount();
  // count - t - 1 rows follow t. With count 100, t 10 and lead 25, 89 follow, so row 35 is shown
  // first and then row 10.
  if (count - t - 1 > 23) {
    EnsureVisible(list, t + lead);
  } else {
    // Too few rows follow t, so the view goes to the end first, letting t come as near the top as
    // the list allows.
    EnsureVisible(list, count - 1);
  }
  EnsureVisible(list, t);
}

bool JumpToRow(index::Workspace& workspace) {
  window::ModList& list = workspace.list;
  const long long n = text::IntegerValue(workspace.controls.GetText(Control::JumpBox));
  if (n < 1) return false;
  const long long t = n - 1;
  const bool exists = IsListRow(list, t);
  // Details are shown for n even without such a row, with an empty id.
  ShowModDetails(workspace, text::Decimal(n), exists ? list.CellText(static_cast<int>(t), 1) : Text());
  // Every current selection is cleared first, so t ends as the only selected row.
  for (int row : list.SelectedRows()) list.DeselectRow(row);
  if (exists) list.SelectRow(static_cast<int>(t));
  ScrollRowToTop(list, t, kJumpLead);
  workspace.controls.GiveFocus(Control::ModListView);
  return true;
}

void SelectAllJumpText(window::Controls& window) {
  window.SelectText(Control::JumpBox, 0, text::Length(window.GetText(Control::JumpBox)));
}

void OnJumpBoxKey(index::Workspace& workspace, int key) {
  if (key != kEnterKey || !JumpToRow(workspace)) return;
  workspace.controls.GiveFocus(Control::ModListView);
  // Focus returns to the box after the jump moved it to the list, so the next number can be typed
  // at once.
  workspace.controls.GiveFocus(Control::JumpBox);
  SelectAllJumpText(workspace.controls);
}

}  // namespace quorvane::browse
