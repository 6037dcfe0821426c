#include "workshop/ItemDetails.h"

#include <map>

namespace quorvane::workshop {

using text::Decimal;
using text::Gbk;

long long AskForDetails(index::TableRun& run, FetchPool& pool, const std::string& webApi,
                        const std::vector<RecordToAsk>& records,
                        const std::function<void(const RecordToAsk&, const ItemDetails&)>& onItem) {
  std::map<std::string, const RecordToAsk*> byId;
  for (const RecordToAsk& record : records) byId[index::TextOf(record.fields, index::kItemId)] = &record;
  long long failed = 0;
  size_t next = 0;
  long long batch = 0;
  pool.Run([&]() -> std::optional<FetchPool::Job> {
    if (next >= records.size() || run.StopRequested() || !run.BetweenItems()) return std::nullopt;
    const size_t count = std::min(kIdsPerRequest, records.size() - next);
    std::vector<text::Text> ids;
    for (size_t i = next; i < next + count; ++i)
      ids.push_back(index::TextOf(records[i].fields, index::kItemId));
    next += count;
    ++batch;
    run.progress().Item(Gbk("正在向Steam批量查询MOD信息，第") + Decimal(batch) + Gbk("批，共") +
                        Decimal(static_cast<long long>(count)) + Gbk("个"));
    std::string form = DetailsForm(ids);
    return FetchPool::Job{
        DetailsAddress(webApi),
        [&, ids = std::move(ids), number = batch](HttpResult&& result) {
          std::optional<std::vector<ItemDetails>> items;
          if (result.Storable()) items = ParseDetails(result.body);
          if (!items) {
            ++failed;
            const std::string reason = !result.Complete()     ? result.errorText
                                       : result.status != 200 ? "HTTP " + std::to_string(result.status)
                                                              : std::string("not the expected answer");
            run.Log(Gbk("\r\n\r\n第") + Decimal(number) + Gbk("批查询失败（") + reason + Gbk("），这") +
                    Decimal(static_cast<long long>(ids.size())) + Gbk("个MOD下次再查。"));
          } else {
            for (const ItemDetails& item : *items) {
              const auto it = byId.find(item.id);
              if (it != byId.end() && !run.WriteFailed()) onItem(*it->second, item);
            }
          }
          for (size_t i = 0; i < ids.size(); ++i) run.progress().Done();
        },
        -1, std::move(form)};
  });
  return failed;
}

}  // namespace quorvane::workshop
