// Fetches the Workshop page of every valid mod that has none yet into its folder.
#pragma once

#include "index/Workspace.h"
#include "workshop/FetchPool.h"

namespace quorvane::workshop {

// The click handler of 按钮_下载网页源码. Options shrink the limits in tests; the pacing of the Workshop's
// host comes from the page prefix and the workspace's interval.
void DownloadPages(index::Workspace& workspace, const FetchOptions& options = {});

// options with the Workshop's host (the page prefix's) paced at the workspace's interval.
FetchOptions PacedForWorkshop(const index::Workspace& workspace, FetchOptions options);

// "，预计还需约N分钟" (or seconds) for items still to ask of a paced host.
text::Text TimeLeftNote(long long items, long long intervalMs);

}  // namespace quorvane::workshop
