// Names, descriptions, preview addresses, authors and the invalid flag of many mods at once, from Steam's
// Web API instead of one Workshop page each.
#pragma once

#include "index/Workspace.h"
#include "workshop/FetchPool.h"

namespace quorvane::workshop {

// 批量获取MOD信息: every record the page extraction would visit (author empty, not invalid) is asked about
// in batches; what is empty is filled, a filled field is never overwritten, an item that is not available
// is marked invalid. Owners' names come from their profiles on the Workshop's host (paced), once per owner,
// and are remembered in the table file.
void FetchModInfoInBatches(index::Workspace& workspace, const FetchOptions& options = {});

}  // namespace quorvane::workshop
