// The Web API asked about many items, a hundred a request: what the batch retrieval and the check for
// removed and updated items share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "index/TableRun.h"
#include "workshop/FetchPool.h"
#include "workshop/WebApi.h"

namespace quorvane::workshop {

struct RecordToAsk {
  long long record;
  index::Record fields;
};

struct DetailsAsked {
  long long failedRequests = 0;
  // The ids of answers that came, in the order asked, that said nothing usable of them: left out of the
  // answer, or answered with a code that says nothing of the item. They are asked again by the next run.
  std::vector<text::Text> unanswered;
  // "" when every id was answered; else "\r\n" and a line naming the ids.
  text::Text Note() const;
};

// The Web API about every record, in requests of at most kIdsPerRequest ids, one at a time through pool.
// Each answer is checked against its question: onItem gets each record of the batch at most once, with the
// item Steam answered for its id, and only where Steam says the item is available or gone; an id answered
// twice counts once, an id not asked is passed over. A request answered with anything but the call's
// answer is reported in the log and the run goes on with the next. Each record counts as one item of the
// run's progress.
DetailsAsked AskForDetails(index::TableRun& run, FetchPool& pool, const std::string& webApi,
                           const std::vector<RecordToAsk>& records,
                           const std::function<void(const RecordToAsk&, const ItemDetails&)>& onItem);

}  // namespace quorvane::workshop
