// Fetches the preview picture of every mod with a preview address into its folder.
#pragma once

#include "index/Workspace.h"
#include "workshop/FetchPool.h"

namespace quorvane::workshop {

// The click handler of 按钮_下载预览图. Options shrink the limits in tests.
void DownloadPreviews(index::Workspace& workspace, const FetchOptions& options = {});

// The three addresses tried for a stored preview address: the 637x358 form, the 512-wide form, the bare
// address. The older image service sized a picture by a suffix appended to the address; today's
// (images.steamusercontent.com, and any address that carries a query) takes the size in the query.
struct PreviewForms {
  text::Text first;
  text::Text second;
  text::Text bare;
};
PreviewForms PreviewAddressForms(const text::Text& address);

}  // namespace quorvane::workshop
