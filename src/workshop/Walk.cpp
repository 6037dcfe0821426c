/*
 * Helpers the table walks share: opening the index table with a message when it fails, building an
 * item's progress line, and writing fields to both the table and the list.
 */
#include "workshop/Walk.h"

namespace quorvane::workshop {

bool OpenTableOrSay(index::Workspace& workspace) {
  workspace.OpenTable();
  if (workspace.table.IsOpen()) return true;
  workspace.window.ShowMessage(text::Gbk("无法打开索引表：") + workspace.TablePath());
  return false;
}

text::Text ItemLine(const char* leadUtf8, index::ModIndex& table, const text::Text& id) {
  return text::Gbk(leadUtf8) + index::FieldText(table.ReadField(index::kSerial)) + text::Gbk("，目录名：") +
         id;
}

void WriteFieldsAndCells(index::Workspace& workspace, int record,
                         const std::vector<index::ModIndex::FieldValue>& fields) {
  // Records and fields are 1-based while list rows and columns are 0-based, hence the minus ones.
  // The cells are set before the table write.
  for (const auto& [field, value] : fields)
    workspace.list.SetCellText(record - 1, field - 1, index::FieldText(value));
  workspace.table.WriteFields(record, fields);
}

}  // namespace quorvane::workshop
