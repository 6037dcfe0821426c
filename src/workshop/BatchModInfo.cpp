#include "workshop/BatchModInfo.h"

#include <map>

#include "text/Encoding.h"
#include "workshop/BbCode.h"
#include "workshop/ItemDetails.h"
#include "workshop/OwnerNames.h"
#include "workshop/PageCuts.h"
#include "workshop/PageDownload.h"

namespace quorvane::workshop {
namespace {

using index::TextOf;
using text::Decimal;
using text::Gbk;
using text::Text;

bool AllDescriptionsEmpty(const index::Record& fields) {
  for (int k = index::kFirstDescription; k < index::kFirstDescription + index::kDescriptionPieces; ++k) {
    if (!TextOf(fields, k).empty()) return false;
  }
  return true;
}

// A SteamID64 is 17 digits; anything else in the creator field is no owner to ask about or to show.
bool IsSteamId64(const std::string& id) {
  return id.size() == 17 && IsItemId(id);
}

}  // namespace

void FetchModInfoInBatches(index::Workspace& workspace, const FetchOptions& options) {
  index::TableRun run(workspace, {.writes = true});
  if (!run) return;
  std::vector<RecordToAsk> records;
  std::vector<Text> notIds;
  const long long count = run.table().RecordCount();
  for (long long r = 1; r <= count; ++r) {
    std::optional<index::Record> fields = run.table().ReadRecord(r);
    if (!fields || !TextOf(*fields, index::kAuthor).empty() || index::BoolOf(*fields, index::kInvalid))
      continue;
    // One id that is not a number would make Steam refuse its whole batch.
    if (!IsItemId(TextOf(*fields, index::kItemId))) {
      notIds.push_back(TextOf(*fields, index::kItemId));
      continue;
    }
    records.push_back({r, std::move(*fields)});
  }
  window::Progress& progress = run.StartProgress(static_cast<int>(records.size()));

  // The API's host is asked one request at a time; the Workshop's host (the profiles) is paced.
  FetchOptions paced = PacedForWorkshop(workspace, options);
  paced.parallel = 1;
  FetchPool pool(workspace.events, paced);
  long long filled = 0;
  long long gone = 0;
  WaitingForOwner waitingForOwner;
  // A description is kept as eight pieces of 256 GBK bytes; UTF-8 takes at most half as many bytes again.
  constexpr size_t kEnoughDescription = index::kDescriptionPieces * 256 * 3 / 2;
  const DetailsAsked details = AskForDetails(
      run, pool, workspace.steam.webApi, records, [&](const RecordToAsk& asked, const ItemDetails& item) {
        const index::Record& fields = asked.fields;
        std::vector<index::ModIndex::FieldValue> values;
        if (SaysGone(item.result)) {
          values.emplace_back(index::kInvalid, true);
          ++gone;
        } else {
          const Text title = text::Utf8ToGbk(item.title);
          if (TextOf(fields, index::kName).empty() && !title.empty())
            values.emplace_back(index::kName, title);
          if (AllDescriptionsEmpty(fields)) {
            const auto pieces =
                DescriptionPieces(text::Utf8ToGbk(BbCodeToText(item.description, kEnoughDescription)));
            if (!pieces[0].empty()) {
              for (int i = 0; i < index::kDescriptionPieces; ++i)
                values.emplace_back(index::kFirstDescription + i, pieces[i]);
            }
          }
          const Text preview = text::Utf8ToGbk(item.previewUrl);
          if (TextOf(fields, index::kPreviewUrl).empty() && !preview.empty())
            values.emplace_back(index::kPreviewUrl, preview);
          if (IsSteamId64(item.creator)) {
            const std::optional<Text> owner = run.table().OwnerName(item.creator);
            if (owner && !owner->empty()) {
              values.emplace_back(index::kAuthor, *owner);
            } else {
              waitingForOwner[item.creator].push_back(asked.record);
            }
          }
        }
        if (!values.empty() && run.WriteFields(asked.record, values)) ++filled;
      });

  // Each owner not yet known is asked about once; until a name is known the author stays empty, so the next
  // run picks the record up again.
  long long ownersNamed = 0;
  if (!waitingForOwner.empty() && !pool.EndedEarly() && !run.StopRequested() && !run.WriteFailed()) {
    progress.SetTotal(static_cast<int>(records.size() + waitingForOwner.size()));
    ownersNamed = AskOwnerNames(run, pool, workspace, paced.pacing.intervalMs, waitingForOwner);
  }

  Text line = Gbk("批量获取MOD信息完成，共获取MOD信息") + Decimal(filled) +
              Gbk("个，其中已删除、隐藏或被封禁") + Decimal(gone) + Gbk("个");
  Text note;
  if (!waitingForOwner.empty()) {
    note += Gbk("\r\n作者名称：获取到") + Decimal(ownersNamed) + Gbk("个，未能获取") +
            Decimal(static_cast<long long>(waitingForOwner.size()) - ownersNamed) +
            Gbk("个（这些MOD下次再查）");
  }
  note += details.Note();
  if (!notIds.empty()) note += Gbk("\r\n目录名不是创意工坊编号，没有查询：") + text::JoinWithComma(notIds);
  note += pool.RefusalNote();
  run.Finish(line, note);
}

}  // namespace quorvane::workshop
