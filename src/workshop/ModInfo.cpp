/*
 * Fills each record's author and invalid flag from its stored page, and its name and description
 * only where they are empty. It counts the records whose fields were written.
 */
#include "workshop/ModInfo.h"

#include <string>

#include "index/TableRun.h"
#include "workshop/PageCuts.h"
#include "workshop/StoredPage.h"

namespace quorvane::workshop {

void ExtractModInfo(index::Workspace& workspace) {
  using text::Gbk;
  index::TableRun run(workspace, {.writes = true});
  if (!run) return;
  run.StartProgress(run.table().RecordCount());
  long long extracted = 0;
  std::string page;
  run.ForEachRecord([&](long long r, const index::Record& fields) {
    // Records that already have an author or are marked invalid are passed over, as are those
    // without a readable stored page. page is reused as the buffer for every record.
    if (!index::TextOf(fields, index::kAuthor).empty() || index::BoolOf(fields, index::kInvalid)) return;
    if (!ReadStoredPage(run, index::TextOf(fields, index::kItemId), page)) return;
    run.progress().Item(index::ItemLine("正在获取MOD信息，序号：", fields));
    const ModInfoCuts cuts = CutModInfo(page, index::TextOf(fields, index::kName).empty(),
                                        index::TextOf(fields, index::kFirstDescription).empty());
    std::vector<index::ModIndex::FieldValue> values = {{index::kAuthor, cuts.author},
                                                       {index::kInvalid, !cuts.hasAuthorBlock}};
    if (cuts.name) values.emplace_back(index::kName, *cuts.name);
    if (cuts.description) {
      for (int i = 0; i < index::kDescriptionPieces; ++i)
        values.emplace_back(index::kFirstDescription + i, (*cuts.description)[i]);
    }
    // When the write fails, the record is not counted and its owner is not remembered.
    if (!run.WriteFields(r, values)) return;
    ++extracted;
    // An owner named on the page is one the batch step need not ask Steam about.
    if (!cuts.ownerSteamId.empty()) run.table().RememberOwner(cuts.ownerSteamId, cuts.author);
  });
  run.Finish(Gbk("获取MOD信息完成，共获取文档信息") + text::Decimal(extracted) + Gbk("个"));
}

}  // namespace quorvane::workshop
