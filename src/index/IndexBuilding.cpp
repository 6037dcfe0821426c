#include "index/IndexBuilding.h"

#include <vector>

#include "index/ItemFolders.h"
#include "index/TableRun.h"

namespace quorvane::index {
namespace {

using text::Decimal;
using text::Gbk;

// The item folders, and a log line for each whose name cannot be kept exactly.
std::vector<Text> ListItemFolders(Workspace& workspace, const Text& folder) {
  std::vector<Text> passedOver;
  std::vector<Text> names = ItemFolderNames(folder, &passedOver);
  for (const Text& shown : passedOver) {
    workspace.feedback.AppendLog(Gbk("\r\n\r\n目录名无法原样保存（不是有效的UTF-8），已跳过：") + shown);
  }
  return names;
}

}  // namespace

// A table that does not open would take no add while the rows still went into the list; refusing keeps
// the list mirroring the table and leaves both as they were.
constexpr std::string_view kUnchangedNote = "\r\n索引没有改动。";

void BuildNewIndex(Workspace& workspace) {
  TableRun run(workspace, {.question = "      如果新建索引的话，旧的索引及相关信息会全部清除，是否继续？",
                           .refusalNote = kUnchangedNote,
                           .writes = true});
  if (!run) return;
  if (!run.ClearTableAndList()) return run.Finish({});

  const std::vector<Text> names = ListItemFolders(workspace, run.workshopFolder());
  window::Progress& progress = run.StartProgress(static_cast<int>(names.size()));
  long long indexed = 0;
  for (const Text& name : names) {
    if (run.StopRequested() || !run.BetweenItems()) break;
    const long long serial = indexed + 1;
    progress.Item(Gbk("正在索引目录：") + Decimal(serial) + Gbk("，目录名：") + name);
    // A failed add means the file has gone or the disk is full: every later add would fail too.
    if (!run.AddRecordAndRow(serial, name)) break;
    indexed = serial;
    progress.Done();
  }
  run.Finish(Gbk("索引完成，共索引目录") + Decimal(indexed) + Gbk("个"));
}

void AppendIndex(Workspace& workspace) {
  TableRun run(workspace, {.refusalNote = kUnchangedNote, .writes = true});
  if (!run) return;
  const std::vector<Text> names = ListItemFolders(workspace, run.workshopFolder());
  // Counted here rather than asked of the table at every folder: only this run adds records.
  const long long sizeBefore = workspace.table.RecordCount();
  long long added = 0;

  window::Progress& progress = run.StartProgress(static_cast<int>(names.size()));
  long long seen = 0;
  for (const Text& name : names) {
    if (run.StopRequested() || !run.BetweenItems()) break;
    ++seen;
    if (workspace.table.FindById(name)) {
      progress.Done();
      continue;
    }
    long long serial = seen;
    if (workspace.table.FindBySerial(static_cast<double>(seen))) {
      // The serial is taken: the record goes to the end, without a line or a pause.
      serial = sizeBefore + added + 1;
    } else {
      progress.Item(Gbk("正在追加索引目录：") + Decimal(added) + Gbk("，目录名：") + name);
    }
    if (!run.AddRecordAndRow(serial, name)) break;
    ++added;
    progress.Done();
  }
  run.Finish(Gbk("追加索引完成，共追加目录") + Decimal(added) + Gbk("个"));
}

}  // namespace quorvane::index
