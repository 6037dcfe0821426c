// What the four retrieval steps share around their walk over the table.
#pragma once

#include "index/Workspace.h"

namespace quorvane::workshop {

// Opens the table; when it will not open, says so and answers false (the run then changes nothing).
bool OpenTableOrSay(index::Workspace& workspace);

// "<lead>" + serial + "，目录名：" + id: the line of one item.
text::Text ItemLine(const char* leadUtf8, index::ModIndex& table, const text::Text& id);

// Writes fields of a record in one statement and the list cells showing them (column k - 1 of row
// record - 1).
void WriteFieldsAndCells(index::Workspace& workspace, int record,
                         const std::vector<index::ModIndex::FieldValue>& fields);

}  // namespace quorvane::workshop
