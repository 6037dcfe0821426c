#include "index/TableRun.h"

namespace quorvane::index {

using text::Gbk;

TableRun::TableRun(Workspace& workspace, const TableRunSteps& steps)
    : workspace_(workspace), guard_(workspace.feedback) {
  if (!guard_) return;
  if (!steps.question.empty() && !workspace_.dialogs.Confirm(Gbk(steps.question))) return;
  workshopFolder_ = workspace_.WorkshopFolder();
  workspace_.OpenTable();
  if (!workspace_.table.IsOpen()) {
    workspace_.dialogs.ShowMessage(Gbk("无法打开索引表：") + workspace_.TablePath() + Gbk(steps.refusalNote));
    return;
  }
  open_ = true;
  if (steps.writes) group_.emplace(workspace_.table);
}

TableRun::~TableRun() {
  group_.reset();
  if (open_) workspace_.table.CloseAll();
}

window::Progress& TableRun::StartProgress(int total) {
  return progress_.emplace(workspace_.events, workspace_.feedback, workspace_.controls, total);
}

void TableRun::BetweenItems() {
  if (group_) group_->BetweenRecords();
}

void TableRun::ForEachRecord(const std::function<void(long long record, const Record& fields)>& visit) {
  const long long count = workspace_.table.RecordCount();
  for (long long r = 1; r <= count && !StopRequested(); ++r) {
    BetweenItems();
    if (const std::optional<Record> fields = workspace_.table.ReadRecord(r)) visit(r, *fields);
    progress_->Done();
  }
}

bool TableRun::WriteFields(long long record, const std::vector<ModIndex::FieldValue>& fields) {
  for (const auto& [field, value] : fields)
    workspace_.list.SetCellText(RowOf(record), ColumnOf(field), FieldText(value));
  return workspace_.table.WriteFields(record, fields);
}

bool TableRun::AddRecordAndRow(long long serial, const Text& id) {
  if (!workspace_.table.AddRecord(serial, id)) return false;
  const int row = workspace_.list.InsertRow(text::Decimal(serial));
  workspace_.list.SetCellText(row, ColumnOf(kItemId), id);
  return true;
}

void TableRun::Finish(const Text& line, const Text& note) {
  if (group_) group_->Commit();
  progress_->Finish(line, Gbk("\r\n\r\n") + line + note);
  workspace_.table.CloseAll();
  open_ = false;
}

Text ItemLine(std::string_view leadUtf8, const Record& fields) {
  return Gbk(leadUtf8) + TextOf(fields, kSerial) + Gbk("，目录名：") + TextOf(fields, kItemId);
}

}  // namespace quorvane::index
