// Index building at scale: a new index of 20,000 item folders, and appends of new folders onto indexes of
// 1,000 and 100,000 records, beside the naive append (a scan from record 1 by id, then by serial, for every
// folder) measured in the same run at a size where it finishes. The window double's pauses return at once,
// so every time here is work only, beyond the final one-second pause.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>

#include "BenchClock.h"
#include "EmptyIndexFile.h"
#include "FakeModList.h"
#include "FakeWindow.h"
#include "TempDir.h"
#include "index/IndexBuilding.h"
#include "index/ItemFolders.h"
#include "text/Encoding.h"
#include "window/Progress.h"

namespace {

namespace fs = std::filesystem;
using quorvane::bench::Clock;
using quorvane::index::ModIndex;
using quorvane::index::Workspace;
using quorvane::testing::FakeModList;
using quorvane::testing::FakeWindow;
using quorvane::testing::TempDir;
using quorvane::text::Text;

using quorvane::bench::MsSince;
using quorvane::bench::PeakRssMb;

void MakeFolders(const fs::path& folder, const std::string& prefix, int count) {
  fs::create_directories(folder);
  for (int i = 1; i <= count; ++i) fs::create_directory(folder / (prefix + std::to_string(i)));
}

// A table file of count records (serial r, id "r<r>"), made once and copied for every run.
fs::path MakeTable(const TempDir& scratch, int count) {
  const fs::path file = scratch.path() / ("table-" + std::to_string(count) + ".edb");
  quorvane::index::CreateEmptyIndexFile(file.string());
  ModIndex table;
  table.Open(quorvane::text::FromNativePath(file));
  for (int r = 1; r <= count; ++r) table.AddRecord(r, std::string("r").append(std::to_string(r)));
  table.CloseAll();
  return file;
}

struct Run {
  double ms = 0;
  int records = 0;
};

// One operation on a fresh copy of the table, with the list already showing its records.
template <typename Operation>
Run Measure(const fs::path& tableFile, int tableRecords, const fs::path& workshop, Operation operation) {
  TempDir program;
  fs::copy_file(tableFile, program.path() / "CSLmod.edb");
  ModIndex table;
  FakeModList list;
  list.Fill(tableRecords);
  FakeWindow window;
  window.SetText(quorvane::window::Control::WorkshopFolderBox, quorvane::text::FromNativePath(workshop));
  Workspace workspace{table, list, window, program.text()};
  const auto start = Clock::now();
  operation(workspace);
  Run run{MsSince(start), 0};
  table.Open(workspace.TablePath());
  run.records = table.RecordCount();
  if (run.records != list.RowCount())
    std::printf("!! table %d records, list %d rows\n", run.records, list.RowCount());
  return run;
}

// The append as first written: for every folder a scan of the whole table by id and, for a new folder,
// a second scan by serial, both through the table's own find.
void NaiveAppend(Workspace& workspace) {
  using quorvane::text::Decimal;
  using quorvane::text::Gbk;
  quorvane::window::LongOperation operation(workspace.feedback);
  ModIndex& table = workspace.table;
  workspace.OpenTable();
  const auto names = quorvane::index::ItemFolderNames(workspace.WorkshopFolder());
  const int sizeBefore = table.RecordCount();
  quorvane::window::Progress progress(workspace.events, workspace.feedback, workspace.controls,
                                      static_cast<int>(names.size()));
  const Text idField = Gbk("编码");
  const Text serialField = Gbk("序号");
  long long seen = 0;
  for (const Text& name : names) {
    ++seen;
    table.GoToFirst();
    if (table.Find([&] { return table.ReadField(idField) == quorvane::index::Value(name); })) continue;
    long long serial = seen;
    const bool taken = table.Find([&] {
      const auto value = table.ReadField(serialField);
      const double number = std::holds_alternative<long long>(value)
                                ? static_cast<double>(std::get<long long>(value))
                                : std::get<double>(value);
      return std::fabs(number - static_cast<double>(seen)) <= 1e-7;
    });
    if (taken) {
      serial = table.RecordCount() + 1;
    } else {
      progress.Item(Gbk("正在追加索引目录：") + Decimal(table.RecordCount() - sizeBefore) +
                    Gbk("，目录名：") + name);
    }
    table.AddRecord(serial, name);
    workspace.list.SetCellText(workspace.list.InsertRow(Decimal(serial)), 1, name);
  }
  const Text count = Decimal(table.RecordCount() - sizeBefore);
  progress.Finish(Gbk("追加索引完成，共追加目录") + count + Gbk("个"),
                  Gbk("\r\n\r\n追加索引完成，共追加目录") + count + Gbk("个"));
  table.CloseAll();
}

void Report(const char* what, const Run& run, int folders) {
  std::printf("%-58s %9.1f ms  %7.1f us/folder  %6d records  peak RSS %ld MB\n", what, run.ms,
              1000.0 * run.ms / folders, run.records, PeakRssMb());
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  constexpr int kNewIndexFolders = 20'000;
  constexpr int kAppendFolders = 10'000;
  constexpr int kSmallTable = 1'000;
  constexpr int kLargeTable = 100'000;
  // The scanning append reads every record twice per folder, one table read each: 300 x 3,000 already
  // takes many seconds.
  constexpr int kNaiveFolders = 300;
  constexpr int kNaiveTable = 3'000;

  TempDir scratch;
  const fs::path items = scratch.path() / "items";
  const fs::path fresh = scratch.path() / "fresh";
  const fs::path few = scratch.path() / "few";
  const fs::path emptyTable = scratch.path() / "empty.edb";
  quorvane::index::CreateEmptyIndexFile(emptyTable.string());
  auto start = Clock::now();
  MakeFolders(items, "", kNewIndexFolders);
  MakeFolders(fresh, "n", kAppendFolders);
  MakeFolders(few, "n", kNaiveFolders);
  const fs::path small = MakeTable(scratch, kSmallTable);
  const fs::path naive = MakeTable(scratch, kNaiveTable);
  const fs::path large = MakeTable(scratch, kLargeTable);
  std::printf("setup (folders and tables) %.0f ms\n\n", MsSince(start));

  // The table's own cost of the adds, the floor under any index building.
  start = Clock::now();
  const fs::path bareFile = scratch.path() / "bare.edb";
  quorvane::index::CreateEmptyIndexFile(bareFile.string());
  {
    ModIndex bare;
    bare.Open(quorvane::text::FromNativePath(bareFile));
    start = Clock::now();
    for (int r = 1; r <= kNewIndexFolders; ++r) bare.AddRecord(r, std::to_string(r));
  }
  Report("reference: 20,000 bare AddRecord into an empty table", Run{MsSince(start), kNewIndexFolders},
         kNewIndexFolders);
  const Run built = Measure(emptyTable, 0, items, quorvane::index::BuildNewIndex);
  Report("BuildNewIndex, 20,000 folders (work beyond the 1000 ms pause)", built, kNewIndexFolders);
  std::printf("  target: under 1000 ms -> %s\n\n", built.ms < 1000 ? "met" : "NOT met");

  const Run ontoSmall = Measure(small, kSmallTable, fresh, quorvane::index::AppendIndex);
  Report("AppendIndex, 10,000 new folders onto 1,000 records", ontoSmall, kAppendFolders);
  const Run ontoLarge = Measure(large, kLargeTable, fresh, quorvane::index::AppendIndex);
  Report("AppendIndex, 10,000 new folders onto 100,000 records", ontoLarge, kAppendFolders);
  const double growth = ontoLarge.ms / ontoSmall.ms;
  std::printf("  per-folder cost at 100,000 / at 1,000 records: %.2f (target: within 1.5) -> %s\n\n", growth,
              growth <= 1.5 ? "met" : "NOT met");

  const Run indexed = Measure(naive, kNaiveTable, few, quorvane::index::AppendIndex);
  Report("AppendIndex, 300 new folders onto 3,000 records", indexed, kNaiveFolders);
  const Run scanned = Measure(naive, kNaiveTable, few, NaiveAppend);
  Report("reference: scanning append, same folders and table", scanned, kNaiveFolders);
  std::printf("  scanning / indexed: %.0f times\n", scanned.ms / indexed.ms);
  return 0;
}
