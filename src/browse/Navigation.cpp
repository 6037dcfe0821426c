/*
 * Actions leading from a row to the top of the list, the mod's folder, its Workshop page or the
 * clipboard. Column 0 of a row holds its serial and column 1 its item id, and serial n sits in row
 * n - 1.
 */
#include "browse/Navigation.h"

#include "browse/RowJump.h"

namespace quorvane::browse {

using text::Text;

void GoToShownRow(index::Workspace& workspace, int lead) {
  // The caption is "预览图:" (7 bytes) + row text + "/" + id; before any mod was shown it has no "/".
  const Text caption = workspace.controls.GetText(window::Control::PreviewGroup);
  const int slash = text::Find(caption, "/");
  // Positions here are 1-based. For "预览图:12/345" the slash is at 10, so Mid takes 2 bytes from 8,
  // giving "12".
  const long long n = text::IntegerValue(text::Mid(caption, 8, slash - 8));
  workspace.controls.GiveFocus(window::Control::ModListView);
  // The list shows serial n at row n - 1.
  ScrollRowToTop(workspace.list, n - 1, lead);
}

void OpenModFolder(index::Workspace& workspace) {
  // Acts on the list's current row, with no range check here, unlike the menu actions below.
  const Text id = workspace.list.CellText(workspace.list.CurrentRow(), 1);
  workspace.dialogs.OpenFolder(text::JoinPath(workspace.WorkshopFolder(), id));
}

void OpenModFolderOf(index::Workspace& workspace, int row) {
  // Covers the menu's -1 (no row) and any row beyond the list: nothing opens.
  if (row < 0 || row >= workspace.list.RowCount()) return;
  workspace.dialogs.OpenFolder(text::JoinPath(workspace.WorkshopFolder(), workspace.list.CellText(row, 1)));
}

void OpenWorkshopPage(index::Workspace& workspace, int row) {
  if (row < 0 || row >= workspace.list.RowCount()) return;
  // The prefix is joined to the id as is, with no separator added.
  workspace.dialogs.OpenAddress(workspace.PagePrefix() + workspace.list.CellText(row, 1));
}

void CopyItemId(index::Workspace& workspace, int row) {
  if (row < 0 || row >= workspace.list.RowCount()) return;
  workspace.dialogs.SetClipboard(workspace.list.CellText(row, 1));
}

}  // namespace quorvane::browse
