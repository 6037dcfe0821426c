/*
 * Fills in the preview address of each record that has none and is not marked invalid, by cutting
 * it from the item's stored page. When a page yields no address, the record gets an empty address
 * and is marked invalid, so later runs pass it over.
 */
#include "workshop/PreviewAddress.h"

#include <string>

#include "index/TableRun.h"
#include "workshop/PageCuts.h"
#include "workshop/StoredPage.h"

namespace quorvane::workshop {

void ExtractPreviewAddresses(index::Workspace& workspace) {
  using text::Gbk;
  using text::Text;
  index::TableRun run(workspace, {.writes = true});
  if (!run) return;
  run.StartProgress(run.table().RecordCount());
  long long examined = 0;
  std::string page;
  run.ForEachRecord([&](long long r, const index::Record& fields) {
    if (!index::TextOf(fields, index::kPreviewUrl).empty() || index::BoolOf(fields, index::kInvalid)) return;
    run.progress().Item(index::ItemLine("正在获取预览图地址，序号：", fields));
    if (!ReadStoredPage(run, index::TextOf(fields, index::kItemId), page)) return;
    const auto address = CutPreviewAddress(page);
    // The count rises for every successful write, so records found to have no address are counted
    // along with those that have one.
    if (run.WriteFields(r, {{index::kPreviewUrl, address.value_or(Text())}, {index::kInvalid, !address}}))
      ++examined;
  });
  run.Finish(Gbk("获取预览图地址完成，共获取预览图地址") + text::Decimal(examined) + Gbk("个"));
}

}  // namespace quorvane::workshop
