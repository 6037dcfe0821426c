/*
 * Fills the list in one ForEachRecord pass: a row per record, started with its serial, then a cell
 * for every later field.
 */
#include "index/ListFill.h"

namespace quorvane::index {

void FillListFromTable(ModIndex& table, window::ModList& list) {
  table.ForEachRecord([&list](long long, const Record& fields) {
    const int row = list.InsertRow(TextOf(fields, kSerial));
    for (int k = kSerial + 1; k <= kFieldCount; ++k) list.SetCellText(row, ColumnOf(k), TextOf(fields, k));
  });
}

}  // namespace quorvane::index
