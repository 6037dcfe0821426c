// Start-up at scale: the real window and list filled from an index of 100,000 records with 1 KB
// descriptions, timed until the list holds every row, beside the sqlite3 shell reading the same table in
// the same run. Peak memory is the process's high-water mark (getrusage).
#include <sqlite3.h>
#include <sys/resource.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "EmptyIndexFile.h"
#include "FakeModList.h"
#include "FakeWindow.h"
#include "NoDialogs.h"
#include "TempDir.h"
#include "app/Application.h"
#include "app/ModListView.h"
#include "app/StartUp.h"
#include "index/ModIndexSchema.h"
#include "text/Encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace quorvane;
using quorvane::bench::Clock;

constexpr int kRecords = 100'000;

using quorvane::bench::NoDialogs;

using quorvane::bench::MsSince;
using quorvane::bench::PeakRssMb;

bool Check(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
  return false;
}

// The store commits every write on its own, which is right for the program and far too slow to lay out
// 100,000 records; one transaction over the same table does it in seconds.
bool FillTable(const fs::path& file) {
  if (!index::CreateEmptyIndexFile(file.string())) return false;
  sqlite3* db = nullptr;
  if (!Check(sqlite3_open(file.string().c_str(), &db), db, "open")) return false;
  std::string placeholders;
  for (int k = 1; k <= index::kFieldCount; ++k) placeholders += k > 1 ? ", ?" : "?";
  const std::string insert = std::string("INSERT INTO ") + index::schema::kTableName + " (rowid, " +
                             index::schema::ColumnList() + ") VALUES (?, " + placeholders + ")";
  sqlite3_stmt* statement = nullptr;
  bool ok = Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin") &&
            Check(sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr), db, "prepare");
  const std::string name = text::Gbk("城市道路与交通改进包");
  const std::string author = text::Gbk("作者") + "Mellisk";
  const std::string preview = "https://steamuserimages-a.akamaihd.net/ugc/1234567890/ABCDEF0123456789/";
  std::string piece(256, 'x');
  for (int r = 1; ok && r <= kRecords; ++r) {
    const std::string id = std::to_string(400'000'000 + r);
    sqlite3_bind_int(statement, 1, r);
    sqlite3_bind_int(statement, 2, r);
    sqlite3_bind_blob(statement, 3, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(statement, 4, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_blob(statement, 5, author.data(), static_cast<int>(author.size()), SQLITE_STATIC);
    sqlite3_bind_blob(statement, 6, preview.data(), static_cast<int>(preview.size()), SQLITE_STATIC);
    sqlite3_bind_int(statement, 7, r % 7 == 0);
    // 1 KB of description in four full pieces, the other four empty.
    for (int p = 0; p < index::kDescriptionPieces; ++p) {
      piece[0] = static_cast<char>('a' + (r + p) % 26);
      const int length = p < 4 ? static_cast<int>(piece.size()) : 0;
      sqlite3_bind_blob(statement, 8 + p, piece.data(), length, SQLITE_TRANSIENT);
    }
    ok = Check(sqlite3_step(statement), db, "insert");
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  ok = ok && Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  testing::TempDir dir;
  const fs::path table = dir.path() / "CSLmod.edb";
  if (!FillTable(table)) return 1;
  dir.WriteFile("CSLinfo.txt", dir.text() + "\r\n" + std::string(index::kDefaultPagePrefix) + "\r\n");
  const double fileMb = fs::file_size(table) / (1024.0 * 1024.0);
  const double peakBeforeMb = PeakRssMb();

  // The shell first, so that both read from a warm page cache.
  const std::string shell =
      "sqlite3 '" + table.string() + "' \"select * from " + index::schema::kTableName + "\" > /dev/null";
  auto start = Clock::now();
  if (std::system(shell.c_str()) != 0) {
    std::fprintf(stderr, "the sqlite3 shell failed\n");
    return 1;
  }
  const double shellMs = MsSince(start);

  // The same load into the test double of the list: the table store and plain string copies, no window.
  double storeOnlyMs = 0;
  {
    index::ModIndex store;
    testing::FakeModList list;
    testing::FakeWindow window;
    index::Workspace workspace{store, list, window, dir.text()};
    start = Clock::now();
    app::LoadModList(workspace);
    storeOnlyMs = MsSince(start);
  }

  NoDialogs dialogs;
  bool ended = false;
  start = Clock::now();
  app::Application application(dialogs, dir.text(), [&] { ended = true; });
  application.Window().show();
  application.StartUpNow();
  const int shown = application.Window().List().model()->rowCount();
  const double startUpMs = MsSince(start);
  const double peakMb = PeakRssMb();

  if (ended || shown != kRecords) {
    std::fprintf(stderr, "start-up failed: %d rows shown\n", shown);
    return 1;
  }
  // A search's worth of program selection on the filled list: 16,667 scattered rows selected, each
  // brought into view, read back, handed to the view and painted once.
  app::ModListView& list = application.Window().List();
  start = Clock::now();
  for (int row = 0; row < kRecords; row += 6) {
    list.SelectRow(row);
    list.EnsureVisible(row);
  }
  const size_t selected = list.SelectedRows().size();
  list.Flush();
  list.viewport()->repaint();
  const double selectMs = MsSince(start);

  // The window's own part: the same cells into a fresh list, from memory.
  double listOnlyMs = 0;
  {
    app::ModListView view;
    view.resize(936, 408);
    view.show();
    const std::string piece(256, 'x');
    const std::string name = text::Gbk("城市道路与交通改进包");
    std::vector<std::string> numbers;
    for (int r = 0; r <= kRecords; ++r) numbers.push_back(std::to_string(r));
    start = Clock::now();
    for (int r = 1; r <= kRecords; ++r) {
      const int row = view.InsertRow(numbers[r]);
      view.SetCellText(row, 1, numbers[r]);
      view.SetCellText(row, 2, name);
      view.SetCellText(row, 3, numbers[r % 1000]);
      view.SetCellText(row, 4, name);
      view.SetCellText(row, 5, numbers[r % 2]);
      for (int column = 6; column < 14; ++column) view.SetCellText(row, column, column < 10 ? piece : "");
    }
    view.Flush();
    listOnlyMs = MsSince(start);
  }

  std::printf("start-up, %d records of 1 KB descriptions (%.0f MB table file)\n", kRecords, fileMb);
  std::printf("  window list filled: %8.0f ms\n", startUpMs);
  std::printf("  sqlite3 shell:      %8.0f ms   ratio %.2f (target <= 3)\n", shellMs, startUpMs / shellMs);
  std::printf("  into the list double: %6.0f ms   (the same load without the window)\n", storeOnlyMs);
  std::printf("  of which the list:  %8.0f ms   (the same cells into a list from memory)\n", listOnlyMs);
  std::printf("  %zu scattered selections with ensure visible, read back, shown: %.0f ms\n", selected,
              selectMs);
  std::printf("  peak memory:        %8.0f MB   (%.0f MB before start-up; target <= %.0f MB)\n", peakMb,
              peakBeforeMb, 2 * fileMb + 100);
  return 0;
}
