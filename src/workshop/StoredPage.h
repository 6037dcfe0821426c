// An item's stored page, as the extraction steps read it.
#pragma once

#include <string>

#include "index/TableRun.h"

namespace quorvane::workshop {

// A real page is under 1 MB; anything past this is not one, and reading it whole could exhaust memory.
inline constexpr std::uintmax_t kLargestPageBytes = 32ull << 20;

// The stored page of item id into page: true only for a page worth reading. A missing file and an empty
// one (what a failed fetch of an older run left) are no page; a file larger than any page is passed over
// with a line in the log.
bool ReadStoredPage(index::TableRun& run, const text::Text& id, std::string& page);

}  // namespace quorvane::workshop
