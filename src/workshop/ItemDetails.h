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

// The Web API about every record, in requests of at most kIdsPerRequest ids, one at a time through pool:
// onItem gets each item of an answer with its record; a request answered with anything but the call's
// answer is reported in the log and the run goes on with the next. Each record counts as one item of the
// run's progress. Answers the number of requests that failed.
long long AskForDetails(index::TableRun& run, FetchPool& pool, const std::string& webApi,
                        const std::vector<RecordToAsk>& records,
                        const std::function<void(const RecordToAsk&, const ItemDetails&)>& onItem);

}  // namespace quorvane::workshop
