// The index table under faults: damaged or replaced files, a program folder that goes away mid-run, and
// two instances of the program on one table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <thread>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <random>
#include <set>

#include "EmptyIndexFile.h"
#include "FullDisk.h"
#include "HardeningFixture.h"
#include "SimulatedSteam.h"
#include "index/IndexBuilding.h"
#include "workshop/BatchModInfo.h"
#include "workshop/ModInfo.h"
#include "workshop/PageDownload.h"
#include "workshop/PreviewAddress.h"
#include "workshop/PreviewDownload.h"
#include "workshop/RemovedAndUpdated.h"

namespace quorvane::hardening {
namespace {

namespace fs = std::filesystem;
using index::OpenResult;

void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// Writes a file beside the table and renames it over the table, as another program saving it would.
void ReplaceFile(const fs::path& file, const std::string& bytes) {
  const fs::path fresh = file.string() + ".new";
  std::ofstream(fresh, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  fs::rename(fresh, file);
}

[[maybe_unused]] std::string RandomBytes(size_t size) {  // not on Windows
  std::mt19937 random(11);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

using Operation = void (*)(index::Workspace&);
void DownloadPagesStep(index::Workspace& w) {
  workshop::DownloadPages(w);
}
void DownloadPreviewsStep(index::Workspace& w) {
  workshop::DownloadPreviews(w);
}

const std::vector<std::pair<const char*, Operation>> kTableOperations = {
    {"BuildNewIndex", index::BuildNewIndex},
    {"AppendIndex", index::AppendIndex},
    {"DownloadPages", DownloadPagesStep},
    {"ExtractModInfo", workshop::ExtractModInfo},
    {"ExtractPreviewAddresses", workshop::ExtractPreviewAddresses},
    {"DownloadPreviews", DownloadPreviewsStep},
};

class TableFaultsTest : public HardeningTest {
 protected:
  // A fresh table holding one record per id, a folder with a stored page for each, and the list showing it.
  void StartOver(const std::vector<Text>& ids, const std::vector<Text>& folders) {
    table.CloseAll();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(TablePath().string() + suffix);
    ASSERT_TRUE(index::CreateEmptyIndexFile(TablePath().string()));
    list.DeleteAllRows();
    AddMods(ids);
    for (const Text& id : folders) {
      fs::create_directories(workshop.path() / id);
      std::ofstream(workshop.path() / id / (id + ".info.txt"))
          << WorkshopPage("Name " + id, "Ann", "Words", "http://127.0.0.1:9/ugc/" + id + "/");
    }
  }

  // Row by row, the list shows the records the file holds: the same ids, and the fields the steps fill.
  void ExpectListShowsTheTable() {
    const auto records = AllFields(workspace.TablePath());
    ASSERT_EQ(list.RowCount(), static_cast<int>(records.size()));
    for (size_t r = 0; r < records.size(); ++r) {
      for (int k :
           {index::kItemId, index::kName, index::kAuthor, index::kPreviewUrl, index::kFirstDescription}) {
        EXPECT_EQ(list.CellText(static_cast<int>(r), index::ColumnOf(k)), records[r][k - 1])
            << "record " << r + 1 << ", field " << k;
      }
    }
  }
};

// The disk fills up while a step writes the table: the step stops there, writes no line of success, and
// the list shows what the table holds (what a restart would show), not what the step meant to write.
TEST_F(TableFaultsTest, EveryStepThatWritesTheTableStopsAtAFullDiskAndTheListShowsWhatTheTableHolds) {
  testing::FullDisk::Install();
  testing::SimulatedSteam steam([this] { return window.clockMs; });
  steam.AddItem({"801", 9});
  steam.AddItem(
      {"802", 1, "Two", "Words", "https://images.steamusercontent.com/ugc/2/A/", "76561198000000001"});
  steam.AddItem(
      {"803", 1, "Three", "Words", "https://images.steamusercontent.com/ugc/3/A/", "76561198000000001"});
  steam.AddOwner("76561198000000001", "Ann");
  window.SetText(Control::PagePrefixBox, steam.PagePrefix());
  workspace.steam.webApi = steam.WebApi();
  struct Case {
    const char* name;
    Operation run;
    std::vector<Text> records;
    const char* success;
  };
  const std::vector<Case> cases = {
      {"BuildNewIndex", index::BuildNewIndex, {"801", "802", "803"}, "索引完成"},
      {"AppendIndex", index::AppendIndex, {"801"}, "追加索引完成"},
      {"ExtractModInfo", workshop::ExtractModInfo, {"801", "802", "803"}, "获取MOD信息完成"},
      {"ExtractPreviewAddresses",
       workshop::ExtractPreviewAddresses,
       {"801", "802", "803"},
       "获取预览图地址完成"},
      {"FetchModInfoInBatches",
       [](index::Workspace& w) { workshop::FetchModInfoInBatches(w); },
       {"801", "802", "803"},
       "批量获取MOD信息完成"},
      {"CheckRemovedAndUpdated",
       [](index::Workspace& w) { workshop::CheckRemovedAndUpdated(w); },
       {"801", "802", "803"},
       "检查失效和更新完成"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver(c.records, {"801", "802", "803"});
    window.SetTicked(Control::ProgressCheck, true);
    int pauses = 0;
    window.onPump = [&](int ms) {
      if (ms == 1 && ++pauses == 1) testing::FullDisk::SetFull(true);
    };
    const size_t logBefore = window.logEntries.size();

    c.run(workspace);
    testing::FullDisk::SetFull(false);
    window.onPump = nullptr;

    ASSERT_GT(window.logEntries.size(), logBefore);
    EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n写入索引表失败，已停止。"));
    for (size_t i = logBefore; i < window.logEntries.size(); ++i)
      EXPECT_THAT(window.logEntries[i], ::testing::Not(::testing::HasSubstr(Gbk(c.success))));
    EXPECT_EQ(window.progressLines.back(), Gbk("写入索引表失败，已停止。"));
    ExpectListShowsTheTable();
    EXPECT_EQ(IntegrityCheck(TablePath()), "ok");
    EXPECT_FALSE(window.longOperationRunning);
  }
}

// A second program holds the table's write lock for the whole run: the first write that times out stops the
// run, and nothing shows in the list that is not in the file.
TEST_F(TableFaultsTest, ATableAnotherProgramHoldsStopsTheRunAtTheFirstWrite) {
  AddMods({"901", "902"});
  for (const Text& id : {Text("901"), Text("902")}) {
    std::ofstream(workshop.path() / id / (id + ".info.txt"))
        << WorkshopPage("Name", "Ann", "Words", "http://x/");
  }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(TablePath().string().c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  workshop::ExtractModInfo(workspace);

  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_THAT(window.logEntries, ::testing::ElementsAre(Gbk("\r\n\r\n写入索引表失败，已停止。")));
  EXPECT_EQ(Field(1, index::kAuthor), "");
  ExpectListShowsTheTable();
}

// Windows lets no other program rename over, or remove, a file SQLite holds open: there the next three
// cases cannot arise.
#ifndef _WIN32
// A table left open (as the details pane leaves it) and then replaced by random bytes or by a database of
// another program: every operation refuses with its message and the file that is there now is untouched.
TEST_F(TableFaultsTest, ATableReplacedMidSessionIsRefusedByEveryOperationAndLeftUntouched) {
  AddMods({"100", "101"});
  TempDir elsewhere;
  const fs::path foreign = elsewhere.path() / "foreign.edb";
  Sql(foreign, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('keep me');");
  const std::map<std::string, std::string> replacements = {
      {"random bytes", RandomBytes(20'000)}, {"another program's database", FileBytes(foreign)}};
  for (const auto& [what, bytes] : replacements) {
    for (const auto& [name, operation] : kTableOperations) {
      SCOPED_TRACE(what + ", " + name);
      fs::remove(TablePath());
      ASSERT_TRUE(index::CreateEmptyIndexFile(TablePath().string()));
      ASSERT_EQ(table.Open(workspace.TablePath()), OpenResult::kOpened);
      ASSERT_TRUE(table.AddRecord(1, "100"));
      ReplaceFile(TablePath(), bytes);
      window.messages.clear();
      const auto rowsBefore = list.RowCount();

      operation(workspace);

      EXPECT_THAT(window.messages, ::testing::SizeIs(1));
      EXPECT_TRUE(FileBytes(TablePath()) == bytes);
      EXPECT_EQ(list.RowCount(), rowsBefore);
      EXPECT_FALSE(table.IsOpen());
      table.CloseAll();
    }
  }
}
#endif

// Records not numbered 1..n (a damaged file, or one edited by hand) would send every walk through the
// missing numbers up to the last one: the file is refused at once instead, untouched.
TEST_F(TableFaultsTest, ATableWhoseRecordsAreNotNumberedOneToNIsRefused) {
  AddMods({"100"});
  Sql(TablePath(),
      "PRAGMA journal_mode=DELETE; INSERT INTO mods(rowid, \"序号\", \"编码\") VALUES (2000000000, 2, "
      "x'313031')");
  const std::string before = FileBytes(TablePath());

  ModIndex reader;
  EXPECT_EQ(reader.Open(workspace.TablePath()), OpenResult::kNotAnIndex);
  EXPECT_THAT(reader.LastError(), ::testing::HasSubstr(text::Gbk("连续编号")));
  workshop::ExtractModInfo(workspace);

  EXPECT_THAT(window.messages, ::testing::ElementsAre(Gbk("无法打开索引表：") + workspace.TablePath()));
  EXPECT_TRUE(window.logEntries.empty());
  EXPECT_TRUE(FileBytes(TablePath()) == before);
}

// A table whose header and free-page list are damaged, found by fuzzing: it reads as an empty index but
// sends a write through millions of pages. It is refused by every operation and never written.
TEST_F(TableFaultsTest, ATableWithDamagedPagesIsRefusedByEveryOperationAndNeverWritten) {
  fs::remove(TablePath());
  fs::copy_file(fs::path(QUORVANE_SOURCE_DIR) / "tests" / "data" / "damaged-table.edb", TablePath());
  const std::string before = FileBytes(TablePath());
  workshop.MakeDir("123");

  ModIndex reader;
  EXPECT_EQ(reader.Open(workspace.TablePath()), OpenResult::kNotAnIndex);
  EXPECT_EQ(reader.LastError(), Gbk("索引表已损坏"));
  index::BuildNewIndex(workspace);
  index::AppendIndex(workspace);
  workshop::DownloadPages(workspace);
  workshop::ExtractModInfo(workspace);
  workshop::ExtractPreviewAddresses(workspace);
  workshop::DownloadPreviews(workspace);

  EXPECT_THAT(window.messages, ::testing::Each(::testing::HasSubstr(Gbk("无法打开索引表："))));
  EXPECT_EQ(window.messages.size(), 6u);
  EXPECT_TRUE(FileBytes(TablePath()) == before);
  EXPECT_FALSE(fs::exists(TablePath().string() + "-wal"));
  EXPECT_EQ(list.RowCount(), 0);
}

#ifndef _WIN32
// The program folder removed while a step runs: the step stops at its first write that cannot land, says so
// instead of its summary, and neither the table nor the folder comes back.
TEST_F(TableFaultsTest, AProgramFolderRemovedMidRunStopsTheRunAtTheFailedWriteAndRecreatesNothing) {
  std::vector<Text> ids;
  for (int i = 0; i < 6; ++i) ids.push_back(std::to_string(700 + i));
  AddMods(ids);
  for (const Text& id : ids) {
    workshop.WriteFile(id + "/" + id + ".info.txt",
                       WorkshopPage("Name " + id, "Ann", "Words", "http://127.0.0.1:9/"));
  }
  window.SetTicked(Control::ProgressCheck, true);
  int pauses = 0;
  window.onPump = [&](int) {
    if (++pauses == 3) fs::remove_all(program.path());
  };

  workshop::ExtractModInfo(workspace);

  EXPECT_THAT(window.logEntries, ::testing::ElementsAre(Gbk("\r\n\r\n写入索引表失败，已停止。")));
  EXPECT_FALSE(fs::exists(program.path()));
  for (const Text& id : ids) {
    EXPECT_THAT(EntriesIn(workshop.path() / id), ::testing::ElementsAre(id + ".info.txt"));
  }
  // The rows show what was cut, as far as the run got.
  EXPECT_EQ(list.CellText(0, index::kAuthor - 1), "Ann");
}
#endif

#ifndef _WIN32
// Another index renamed over the table mid-run takes none of the run's writes.
TEST_F(TableFaultsTest, AnotherIndexRenamedOverTheTableMidRunTakesNoneOfItsWrites) {
  std::vector<Text> ids = {"800", "801", "802", "803"};
  AddMods(ids);
  for (const Text& id : ids) {
    workshop.WriteFile(id + "/" + id + ".info.txt",
                       WorkshopPage("Name " + id, "Ann", "Words", "http://127.0.0.1:9/"));
  }
  TempDir elsewhere;
  const fs::path other = elsewhere.path() / "other.edb";
  ASSERT_TRUE(index::CreateEmptyIndexFile(other.string()));
  {
    ModIndex writer;
    ASSERT_EQ(writer.Open(text::FromNativePath(other)), OpenResult::kOpened);
    for (const Text& id : ids) writer.AddRecord(writer.RecordCount() + 1, id);
  }
  const std::string otherBytes = FileBytes(other);
  window.SetTicked(Control::ProgressCheck, true);
  int pauses = 0;
  window.onPump = [&](int) {
    if (++pauses == 2) ReplaceFile(TablePath(), otherBytes);
  };

  workshop::ExtractModInfo(workspace);

  EXPECT_TRUE(FileBytes(TablePath()) == otherBytes);
  EXPECT_EQ(IntegrityCheck(TablePath()), "ok");
  EXPECT_EQ(Field(4, index::kAuthor), "");
}
#endif

// Two instances of the program appending to one table at the same moment, each in its own process (on
// Windows, where SQLite's locks belong to each connection, not to the process, two threads serve).
TEST_F(TableFaultsTest, TwoInstancesIndexingAtOnceKeepTheTableSoundAndNumbered) {
  for (int i = 0; i < 300; ++i) workshop.MakeDir(std::to_string(10'000 + i));
  auto appendAll = [&] {
    ModIndex own;
    FakeModList ownList;
    FakeWindow ownWindow;
    ownWindow.SetText(Control::WorkshopFolderBox, workshop.text());
    index::Workspace instance{own, ownList, ownWindow, program.text()};
    index::AppendIndex(instance);
    return ownWindow.logEntries;
  };
#ifdef _WIN32
  std::thread other(appendAll);
  const auto log = appendAll();
  other.join();
#else
  const pid_t other = fork();
  if (other == 0) {
    appendAll();
    _exit(0);
  }
  const auto log = appendAll();
  int status = 0;
  waitpid(other, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif

  EXPECT_EQ(IntegrityCheck(TablePath()), "ok");
  const auto records = AllFields(workspace.TablePath());
  std::set<Text> ids;
  for (size_t r = 0; r < records.size(); ++r) {
    EXPECT_EQ(records[r][0], std::to_string(r + 1)) << "record " << r + 1;
    EXPECT_TRUE(ids.insert(records[r][1]).second) << "twice: " << records[r][1];
  }
  EXPECT_EQ(ids.size(), 300u) << (log.empty() ? "" : log.back());
}

}  // namespace
}  // namespace quorvane::hardening
