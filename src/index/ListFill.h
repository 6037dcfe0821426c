// The list as the mirror of the table: row r - 1 shows record r, column c field c + 1.
#pragma once

#include "index/ModIndex.h"
#include "window/ModList.h"

namespace quorvane::index {

// Adds a row for every record of the open table, in record order, in one pass over it.
void FillListFromTable(ModIndex& table, window::ModList& list);

}  // namespace quorvane::index
