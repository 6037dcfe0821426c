// Double-click navigation between the details pane, the list and the file manager.
#pragma once

#include "index/Workspace.h"

namespace quorvane::browse {

inline constexpr int kPictureLead = 47;
inline constexpr int kNoPreviewLabelLead = 24;

// Brings the row named in the details pane's caption back to the top of the list and focuses the list;
// the selection stays as it is.
void GoToShownRow(index::Workspace& workspace, int lead);

// Opens the folder of the lowest selected row (the Workshop folder itself when none is selected).
void OpenModFolder(index::Workspace& workspace);

// The right-click menu's items, for the row it was opened at (nothing for -1): the folder of that row's mod,
// its Workshop page in the browser (the page prefix followed by its id), its id on the clipboard.
void OpenModFolderOf(index::Workspace& workspace, int row);
void OpenWorkshopPage(index::Workspace& workspace, int row);
void CopyItemId(index::Workspace& workspace, int row);

}  // namespace quorvane::browse
