/*
 * Reads an item's stored page file, capped at kLargestPageBytes, and reports whether the caller
 * has a page to work on.
 */
#include "workshop/StoredPage.h"

#include "files/WholeFile.h"
#include "text/Encoding.h"

namespace quorvane::workshop {

bool ReadStoredPage(index::TableRun& run, const text::Text& id, std::string& page) {
  const text::Text path = run.PageFile(id);
  const files::ReadOutcome outcome = files::ReadFile(text::ToNativePath(path), page, kLargestPageBytes);
  // Only an oversized file is logged; a missing or empty file is skipped silently.
  if (outcome == files::ReadOutcome::kTooLarge)
    run.Log(text::Gbk("\r\n\r\n网页文档过大（超过32MB），不是创意工坊页面，已跳过：") + path);
  return outcome == files::ReadOutcome::kRead && !page.empty();
}

}  // namespace quorvane::workshop
