// Owners' display names for the records waiting for them: the Web API names an owner only by SteamID64.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "index/TableRun.h"
#include "index/Workspace.h"
#include "workshop/FetchPool.h"

namespace quorvane::workshop {

// Owners by SteamID64, each with the records (numbers) whose author it is.
using WaitingForOwner = std::map<std::string, std::vector<long long>>;

// Asks for every waiting owner's name once, remembers it in the table and writes it into the records. With
// the player's key, a hundred owners a request from GetPlayerSummaries, one request at a time, and no
// profile asked; the owners its answer leaves out (deleted accounts), and every owner left once Steam
// refuses the key (401 or 403: said once in the log, and the key is not used again this run), are asked
// through their profile on the Workshop's paced host. Answers how many owners were named.
long long AskOwnerNames(index::TableRun& run, FetchPool& pool, const index::Workspace& workspace,
                        long long intervalMs, const WaitingForOwner& waiting);

}  // namespace quorvane::workshop
