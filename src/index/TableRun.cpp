/*
 * Runs the frame every long table operation shares. The constructor takes the one-at-a-time guard,
 * asks the question, reads the Workshop folder once, opens the table and, for writing runs, opens
 * a write group. The operation then writes through WriteFields, AddRecordAndRow and
 * ClearTableAndList, calls ForEachRecord or BetweenItems between items, and ends with Finish. Once
 * a write fails, writeFailed_ makes every later write refuse and turns the summary into a failure
 * notice. The destructor commits, hides and closes whatever Finish did not reach.
 */
#include "index/TableRun.h"

#include "index/ListFill.h"

namespace quorvane::index {

using text::Gbk;

TableRun::TableRun(Workspace& workspace, const TableRunSteps& steps)
    : workspace_(workspace), guard_(workspace.feedback) {
  // A guard that is not taken leaves open_ false, so the run reports false and the destructor
  // touches nothing.
  if (!guard_) return;
  if (!steps.question.empty() && !workspace_.dialogs.Confirm(Gbk(steps.question))) return;
  workshopFolder_ = workspace_.WorkshopFolder();
  workspace_.OpenTable();
  if (!workspace_.table.IsOpen()) {
    workspace_.dialogs.ShowMessage(Gbk("无法打开索引表：") + workspace_.TablePath() + Gbk(steps.refusalNote));
    return;
  }
  open_ = true;
  // The group opens only once the table is known to be open.
  if (steps.writes) group_.emplace(workspace_.table);
}

TableRun::~TableRun() {
  // A run that did not reach its summary (an exception passed through it) leaves no box showing.
  if (progress_ && open_) workspace_.controls.SetVisible(window::Control::ProgressBox, false);
  // Finish resets group_, so this commit happens only for a run that never reached Finish.
  if (group_ && !group_->Commit()) writeFailed_ = true;
  if (open_) workspace_.table.CloseAll();
}

window::Progress& TableRun::StartProgress(int total) {
  return progress_.emplace(workspace_.events, workspace_.feedback, workspace_.controls, total);
}

namespace {

// A group that did not commit took back writes whose cells the list already shows: the list is laid anew
// from what the table holds.
void ShowWhatTheTableHolds(Workspace& workspace) {
  workspace.list.DeleteAllRows();
  FillListFromTable(workspace.table, workspace.list);
}

}  // namespace

bool TableRun::BetweenItems() {
  // A failed periodic commit took back writes the list already shows, so the list is rebuilt once;
  // later calls see writeFailed_ and skip the rebuild.
  if (!writeFailed_ && group_ && !group_->BetweenRecords()) {
    writeFailed_ = true;
    ShowWhatTheTableHolds(workspace_);
  }
  return !writeFailed_;
}

void TableRun::ForEachRecord(const std::function<void(long long record, const Record& fields)>& visit) {
  const long long count = workspace_.table.RecordCount();
  // Records are numbered from 1, and the stop request is checked before each one.
  for (long long r = 1; r <= count && !StopRequested(); ++r) {
    if (!BetweenItems()) break;
    // A record that does not read is skipped but still counted as done. StartProgress must have
    // been called before this loop, because progress_ is dereferenced below.
    if (const std::optional<Record> fields = workspace_.table.ReadRecord(r)) visit(r, *fields);
    // A write that failed during the visit ends the loop before the item is counted as done.
    if (writeFailed_) break;
    progress_->Done();
  }
}

bool TableRun::WriteFields(long long record, const std::vector<ModIndex::FieldValue>& fields) {
  if (writeFailed_ || !workspace_.table.WriteFields(record, fields)) {
    writeFailed_ = true;
    return false;
  }
  // Cells change only after the table has taken the write, so the list never shows what the table
  // refused.
  for (const auto& [field, value] : fields)
    workspace_.list.SetCellText(RowOf(record), ColumnOf(field), FieldText(value));
  return true;
}

bool TableRun::AddRecordAndRow(long long serial, const Text& id) {
  if (writeFailed_ || !workspace_.table.AddRecord(serial, id)) {
    writeFailed_ = true;
    return false;
  }
  const int row = workspace_.list.InsertRow(text::Decimal(serial));
  workspace_.list.SetCellText(row, ColumnOf(kItemId), id);
  return true;
}

bool TableRun::ClearTableAndList() {
  if (writeFailed_ || !workspace_.table.Clear()) {
    writeFailed_ = true;
    return false;
  }
  workspace_.list.DeleteAllRows();
  return true;
}

void TableRun::Finish(const Text& line, const Text& note) {
  // The list is rebuilt only when this commit is the first failure; an earlier failure has already
  // rebuilt it.
  if (group_ && !group_->Commit() && !writeFailed_) {
    writeFailed_ = true;
    ShowWhatTheTableHolds(workspace_);
  }
  group_.reset();
  // A run that never started its progress gets a zero-total box, so there is always one to finish.
  if (!progress_) StartProgress(0);
  if (writeFailed_) {
    // The summary would speak of work that did not reach the table.
    const Text failed = Gbk("写入索引表失败，已停止。");
    progress_->Finish(failed, Gbk("\r\n\r\n") + failed);
  } else {
    progress_->Finish(line, Gbk("\r\n\r\n") + line + note);
  }
  workspace_.table.CloseAll();
  // open_ false tells the destructor the table is already closed and the box needs no hiding.
  open_ = false;
}

Text ItemLine(std::string_view leadUtf8, const Record& fields) {
  return ItemLine(leadUtf8, TextOf(fields, kSerial), TextOf(fields, kItemId));
}

Text ItemLine(std::string_view leadUtf8, const Text& serial, const Text& id) {
  return Gbk(leadUtf8) + serial + Gbk("，目录名：") + id;
}

}  // namespace quorvane::index
