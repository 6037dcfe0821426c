/*
 * Asks Steam about records in batches through the fetch pool. pool.Run gets a generator that cuts
 * the next batch of at most kIdsPerRequest records, builds its form and hands the answer to a
 * callback. The callback matches each answered item back to its record through a map kept per
 * batch. Ids the answer says nothing usable about go into DetailsAsked::unanswered, which Note
 * turns into one log line.
 */
#include "workshop/ItemDetails.h"

#include <algorithm>
#include <map>

namespace quorvane::workshop {

using text::Decimal;
using text::Gbk;

namespace {

// A line of a summary names this many ids at most.
constexpr size_t kIdsNamed = 20;

}  // namespace

text::Text DetailsAsked::Note() const {
  if (unanswered.empty()) return {};
  text::Text note = Gbk("\r\nSteam没有给出可用回答的MOD") +
                    Decimal(static_cast<long long>(unanswered.size())) + Gbk("个，下次再查：");
  // At most kIdsNamed ids are joined: with 25 unanswered, the first 20 are named and "等" follows.
  const auto named = unanswered.begin() + static_cast<long>(std::min(unanswered.size(), kIdsNamed));
  note += text::JoinWithComma({unanswered.begin(), named});
  if (unanswered.size() > kIdsNamed) note += Gbk("等");
  return note;
}

DetailsAsked AskForDetails(index::TableRun& run, FetchPool& pool, const std::string& webApi,
                           const std::vector<RecordToAsk>& records,
                           const std::function<void(const RecordToAsk&, const ItemDetails&)>& onItem) {
  DetailsAsked asked;
  size_t next = 0;
  long long batch = 0;
  pool.Run([&]() -> std::optional<FetchPool::Job> {
    // Returning nothing ends the pool's run: every record has been handed out, a stop was asked,
    // or the run is no longer between items.
    if (next >= records.size() || run.StopRequested() || !run.BetweenItems()) return std::nullopt;
    const size_t count = std::min(kIdsPerRequest, records.size() - next);
    std::vector<text::Text> ids;
    std::map<std::string, const RecordToAsk*> byId;
    for (size_t i = next; i < next + count; ++i) {
      ids.push_back(index::TextOf(records[i].fields, index::kItemId));
      byId.emplace(ids.back(), &records[i]);
    }
    next += count;
    ++batch;
    run.progress().Item(Gbk("正在向Steam批量查询MOD信息，第") + Decimal(batch) + Gbk("批，共") +
                        Decimal(static_cast<long long>(count)) + Gbk("个"));
    std::string form = DetailsForm(ids);
    return FetchPool::Job{
        DetailsAddress(webApi),
        [&, ids = std::move(ids), byId = std::move(byId), number = batch](HttpResult&& result) mutable {
          std::optional<std::vector<ItemDetails>> items;
          if (result.Storable()) items = ParseDetails(result.body);
          if (!items) {
            ++asked.failedRequests;
            const std::string reason = !result.Complete()     ? result.errorText
                                       : result.status != 200 ? "HTTP " + std::to_string(result.status)
                                                              : std::string("not the expected answer");
            run.Log(Gbk("\r\n\r\n第") + Decimal(number) + Gbk("批查询失败（") + reason + Gbk("），这") +
                    Decimal(static_cast<long long>(ids.size())) + Gbk("个MOD下次再查。"));
          } else {
            for (const ItemDetails& item : *items) {
              const auto it = byId.find(item.id);
              if (it == byId.end()) continue;  // not asked in this batch, or answered already
              const RecordToAsk& record = *it->second;
              if (!SaysAvailable(item.result) && !SaysGone(item.result)) continue;
              // Erasing the id means a second answer for it misses the map above, so each record
              // reaches onItem once. Ids still in the map afterwards become unanswered.
              byId.erase(it);
              if (!run.WriteFailed()) onItem(record, item);
            }
            for (const text::Text& id : ids) {
              if (byId.contains(id)) asked.unanswered.push_back(id);
            }
          }
          // Progress advances once per id asked, whatever the outcome. A failed batch adds its ids
          // to no list and only raises failedRequests.
          for (size_t i = 0; i < ids.size(); ++i) run.progress().Done();
        },
        -1, std::move(form)};
  });
  return asked;
}

}  // namespace quorvane::workshop
