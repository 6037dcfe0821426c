// One long operation over the table, with what every such operation repeats in one place: one operation at
// a time, the question, the Workshop folder read once, the table opened (or the user told why not) and
// closed, the progress box and its pauses, the write group, the user's stop, and the summary. An operation
// says which records it visits, what it does with one, and what it reports; it places its progress line
// itself, where its item is known.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "index/ModIndex.h"
#include "index/Workspace.h"
#include "window/Progress.h"

namespace quorvane::index {

struct TableRunSteps {
  // Asked (OK/Cancel) before anything else; Cancel ends the run. Empty: nothing is asked. UTF-8.
  std::string_view question{};
  // Added to "无法打开索引表：<path>" when the table will not open. UTF-8.
  std::string_view refusalNote{};
  // Writes go into write groups from the open to the summary.
  bool writes = false;
};

class TableRun {
 public:
  TableRun(Workspace& workspace, const TableRunSteps& steps);
  ~TableRun();
  TableRun(const TableRun&) = delete;
  TableRun& operator=(const TableRun&) = delete;

  // False when the run was refused, cancelled or the table would not open: nothing else is to be done.
  explicit operator bool() const { return open_; }

  ModIndex& table() { return workspace_.table; }
  // The Workshop folder box's text when the run began.
  const Text& workshopFolder() const { return workshopFolder_; }
  Text PageFile(const Text& id) const { return index::PageFile(workshopFolder_, id); }
  Text PreviewFile(const Text& id) const { return index::PreviewFile(workshopFolder_, id); }

  // The progress box and bar for total items; call once, where the operation knows its total.
  window::Progress& StartProgress(int total);
  window::Progress& progress() { return *progress_; }
  bool StopRequested() const { return workspace_.events.StopRequested(); }

  // Visits records 1..count in order, each read once by number, until the user stops or a write fails;
  // the write group is committed between records when due, and the item counts as done after its visit.
  void ForEachRecord(const std::function<void(long long record, const Record& fields)>& visit);
  // Call between two items of a run that does not visit records; false once a write has failed.
  bool BetweenItems();

  // Writes fields of a record in one statement, then the list cells that show them. Nothing reaches the
  // list when the table takes no write; the run then counts as failed.
  bool WriteFields(long long record, const std::vector<ModIndex::FieldValue>& fields);
  // Appends a record and the row showing it, or neither when the table refuses the add.
  bool AddRecordAndRow(long long serial, const Text& id);
  // Empties the table, then the list; neither when the table refuses.
  bool ClearTableAndList();
  // A write that did not reach the table: the run stops, and says so instead of its summary.
  bool WriteFailed() const { return writeFailed_; }

  // Commits, shows line, logs "\r\n\r\n" + line + note (with the stop note when stopped), pauses, hides
  // the box and closes the table. When a write failed, the line is "写入索引表失败，已停止。" instead, and
  // the log says only that.
  void Finish(const Text& line, const Text& note = {});
  // A line in the log while the run goes on.
  void Log(const Text& entry) { workspace_.feedback.AppendLog(entry); }

 private:
  Workspace& workspace_;
  window::LongOperation guard_;
  Text workshopFolder_;
  bool open_ = false;
  std::optional<WriteGroup> group_;
  bool writeFailed_ = false;
  std::optional<window::Progress> progress_;
};

// "<lead>" + serial + "，目录名：" + id: the progress line of one item.
Text ItemLine(std::string_view leadUtf8, const Record& fields);
Text ItemLine(std::string_view leadUtf8, const Text& serial, const Text& id);

}  // namespace quorvane::index
