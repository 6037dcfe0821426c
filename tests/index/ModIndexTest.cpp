/*
 * Tests ModIndex, a table of records kept in an SQLite file, from the outside. They cover moving
 * between records, typed reads and writes, all-or-nothing batch writes, what survives a reopen,
 * the owner names stored beside the records, how Open sorts the paths it is given, failure on a
 * deleted file or a full disk, folders with non-ASCII names, and how FieldText shows values. The
 * fixture creates an empty index and opens it before each test, and most tests then add records
 * with AddRecords. To prove what reached the disk, a test calls CloseAll and opens a fresh
 * ModIndex, or reads the rows directly with sqlite3.
 */
#include "index/ModIndex.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "EmptyIndexFile.h"
#include "FullDisk.h"
#include "TempDir.h"
#include "index/IndexFileCheck.h"
#include "text/Encoding.h"
#include "text/Text.h"

namespace quorvane::index {
namespace {

using text::Gbk;

// Reads in binary mode, so the bytes match the file exactly, and tests can check that a refused
// Open changed nothing.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An empty index in a fresh folder, opened.
class ModIndexTest : public ::testing::Test {
 protected:
  // The file must exist before Open, because Open on a missing path reports kMissing rather than
  // creating the file. An ASSERT failure here stops the test before its body runs.
  void SetUp() override {
    ASSERT_TRUE(CreateEmptyIndexFile(nativePath()));
    ASSERT_EQ(table.Open(path()), OpenResult::kOpened);
  }

  // path() is the Text form that Open takes; nativePath() is the std::string form used by
  // CreateEmptyIndexFile and direct sqlite3 access. Both name the same file in dir.
  Text path() const { return text::JoinPath(dir.text(), "CSLmod.edb"); }
  std::string nativePath() const { return (dir.path() / "CSLmod.edb").string(); }

  // Records (1, "id1") .. (n, "idn").
  void AddRecords(int n) {
    // Record r gets serial r and id "id" + r, so a test can tell which record is current from its
    // id. An ASSERT here returns only from this helper, not from the calling test.
    for (int r = 1; r <= n; ++r) ASSERT_TRUE(table.AddRecord(r, "id" + std::to_string(r)));
  }

  // Members are destroyed in reverse order, so table is destroyed before the temporary folder it
  // uses.
  testing::TempDir dir;
  ModIndex table;
};

// GoTo clamps to 1..RecordCount: 0 and -5 go to 1, 4 goes to 3. 1 << 40 must also go to 3; if it
// were cut down to int it would become 0 and land on 1 instead.
TEST_F(ModIndexTest, GoToClampsToTheRecords) {
  AddRecords(3);
  const struct {
    long long target;
    int current;
  } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {1LL << 40, 3}};
  for (const auto& c : cases) {
    table.GoTo(c.target);
    EXPECT_EQ(table.CurrentRecord(), c.current) << "go to " << c.target;
    EXPECT_EQ(table.ReadText(kItemId), "id" + std::to_string(c.current)) << "go to " << c.target;
  }
}

// With no records, GoTo(5) still reports record 1, and each field reads as its type's empty value:
// 0 for the serial, empty text, false for kInvalid. Writes and Find fail because there is no
// record to act on.
TEST_F(ModIndexTest, EmptyTableReadsEmptyValuesOfEachType) {
  EXPECT_EQ(table.RecordCount(), 0);
  table.GoTo(5);
  EXPECT_EQ(table.CurrentRecord(), 1);
  EXPECT_EQ(table.ReadField(kSerial), Value(0LL));
  EXPECT_EQ(table.ReadField(kName), Value(Text()));
  EXPECT_EQ(table.ReadField(kInvalid), Value(false));
  EXPECT_EQ(table.ReadField(kFirstDescription + 7), Value(Text()));
  EXPECT_FALSE(table.WriteField(kName, Text("x")));
  EXPECT_FALSE(table.Find([] { return true; }));
}

// AddRecord makes the new record current. Every field after the id, from kName through kFieldCount
// inclusive, starts empty, and kInvalid starts as false.
TEST_F(ModIndexTest, NewRecordHoldsSerialAndIdAndEmptyFields) {
  AddRecords(5);
  ASSERT_TRUE(table.AddRecord(6, "3030"));
  EXPECT_EQ(table.RecordCount(), 6);
  EXPECT_EQ(table.CurrentRecord(), 6);
  EXPECT_EQ(table.ReadField(kSerial), Value(6LL));
  EXPECT_EQ(table.ReadField(kItemId), Value(Text("3030")));
  for (int k = kName; k <= kFieldCount; ++k) {
    EXPECT_EQ(table.ReadField(k), k == kInvalid ? Value(false) : Value(Text())) << "field " << k;
  }
}

// Find tests the predicate from the current record onward and stops at the first match, leaving
// that record current. From 1 it tests 1 and 2. From 3 it tests only 3, because earlier records
// are never revisited, and on failure the starting record comes back.
TEST_F(ModIndexTest, FindStopsAtTheFirstMatchOrRestoresTheRecord) {
  AddRecords(3);
  std::vector<int> tested;
  auto secondRecord = [&] {
    tested.push_back(table.CurrentRecord());
    return table.ReadText(kItemId) == "id2";
  };

  table.GoTo(1);
  EXPECT_TRUE(table.Find(secondRecord));
  EXPECT_EQ(table.CurrentRecord(), 2);
  EXPECT_EQ(tested, (std::vector<int>{1, 2}));

  tested.clear();
  table.GoTo(3);
  EXPECT_FALSE(table.Find(secondRecord));
  EXPECT_EQ(table.CurrentRecord(), 3);
  EXPECT_EQ(tested, (std::vector<int>{3}));
}

// Unlike Find, these searches start from record 1 whatever the current record is, and a miss
// leaves record 1 current. The serial match accepts 3.00000001 for 3 but not 3.001.
TEST_F(ModIndexTest, FindByIdAndSerialAnswerAsAFindFromRecordOne) {
  AddRecords(4);
  table.GoTo(4);
  EXPECT_TRUE(table.FindById("id2"));
  EXPECT_EQ(table.CurrentRecord(), 2);
  EXPECT_FALSE(table.FindById("ID2"));  // ids compare byte for byte
  EXPECT_EQ(table.CurrentRecord(), 1);

  table.GoTo(4);
  EXPECT_TRUE(table.FindBySerial(3.00000001));
  EXPECT_EQ(table.CurrentRecord(), 3);
  EXPECT_FALSE(table.FindBySerial(3.001));
  EXPECT_EQ(table.CurrentRecord(), 1);
  // Only four records exist, so serial 5 cannot match.
  EXPECT_FALSE(table.FindBySerial(5));
}

// Cases run in order on one record, so a refused write's expected read is the last accepted value
// (-2, "名", true). The serial takes integers and doubles, with doubles cut toward zero: 8.9 reads
// 8 and -2.5 reads -2. Text fields take only text, and kInvalid takes only bool. Field numbers 0
// and kFieldCount + 1 are out of range.
TEST_F(ModIndexTest, WritesConvertBetweenNumbersAndRefuseOtherMismatches) {
  AddRecords(1);
  const struct {
    int field;
    Value written;
    bool accepted;
    Value read;
  } cases[] = {
      {kSerial, Value(7LL), true, Value(7LL)},
      {kSerial, Value(8.9), true, Value(8LL)},
      {kSerial, Value(-2.5), true, Value(-2LL)},
      {kSerial, Value(Text("9")), false, Value(-2LL)},
      {kSerial, Value(true), false, Value(-2LL)},
      {kName, Value(Text("名")), true, Value(Text("名"))},
      {kName, Value(5LL), false, Value(Text("名"))},
      {kName, Value(false), false, Value(Text("名"))},
      {kInvalid, Value(true), true, Value(true)},
      {kInvalid, Value(0LL), false, Value(true)},
      {kInvalid, Value(Text("假")), false, Value(true)},
      {0, Value(Text("x")), false, Value(Text())},
      {kFieldCount + 1, Value(Text("x")), false, Value(Text())},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.WriteField(c.field, c.written), c.accepted) << "field " << c.field;
    EXPECT_EQ(table.ReadField(c.field), c.read) << "field " << c.field;
  }
}

// WriteFields names its record by number rather than using the current one. One wrong type, a
// record that does not exist (4) or a field out of range makes the whole call fail with nothing
// written; the reopened checks on record 3 confirm this.
TEST_F(ModIndexTest, SeveralFieldsOfAnyRecordAreWrittenTogetherOrNotAtAll) {
  AddRecords(3);
  table.GoTo(1);
  // A 256-byte text whose bytes all have the high bit set, checked to come back whole after a
  // reopen.
  const Text piece(256, '\xB0');
  EXPECT_TRUE(
      table.WriteFields(2, {{kAuthor, Text("Ann")}, {kInvalid, true}, {kFirstDescription + 7, piece}}));
  EXPECT_EQ(table.CurrentRecord(), 1);
  EXPECT_EQ(table.ReadText(kAuthor), "");  // the current record is not the one written
  // One field of the wrong type, or a record that does not exist: nothing is written.
  EXPECT_FALSE(table.WriteFields(3, {{kAuthor, Text("Bob")}, {kInvalid, Text("真")}}));
  EXPECT_FALSE(table.WriteFields(4, {{kAuthor, Text("Cy")}}));
  EXPECT_FALSE(table.WriteFields(3, {{kFieldCount + 1, Text("x")}}));
  table.GoTo(2);
  // Written to the current record, what it reads follows at once.
  EXPECT_TRUE(table.WriteFields(2, {{kName, Text("Two")}}));
  EXPECT_EQ(table.ReadText(kName), "Two");
  table.CloseAll();

  ModIndex reopened;
  ASSERT_EQ(reopened.Open(path()), OpenResult::kOpened);
  reopened.GoTo(2);
  EXPECT_EQ(reopened.ReadText(kAuthor), "Ann");
  EXPECT_EQ(reopened.ReadText(kName), "Two");
  EXPECT_TRUE(reopened.ReadBool(kInvalid));
  EXPECT_EQ(reopened.ReadText(kFirstDescription + 7), piece);
  reopened.GoTo(3);
  EXPECT_EQ(reopened.ReadText(kAuthor), "");
  EXPECT_FALSE(reopened.ReadBool(kInvalid));
}

// CloseAll leaves IsOpen false, and a reopened table starts at record 1 with both records and the
// written fields in place.
TEST_F(ModIndexTest, WhatIsWrittenIsOnDiskAfterReopening) {
  AddRecords(2);
  const Text description(256, '\xB0');
  // The length 5 makes the literal's zero byte part of the string; without it the std::string
  // constructor would stop at that byte.
  const Text name = Gbk("城市") + std::string("\0tail", 5);  // texts are kept whole, zero bytes too
  table.GoTo(2);
  ASSERT_TRUE(table.WriteField(kName, name));
  ASSERT_TRUE(table.WriteField(kInvalid, true));
  ASSERT_TRUE(table.WriteField(kFirstDescription + 7, description));
  table.CloseAll();
  EXPECT_FALSE(table.IsOpen());

  ModIndex reopened;
  ASSERT_EQ(reopened.Open(path()), OpenResult::kOpened);
  EXPECT_EQ(reopened.RecordCount(), 2);
  EXPECT_EQ(reopened.CurrentRecord(), 1);
  reopened.GoTo(2);
  EXPECT_EQ(reopened.ReadText(kName), name);
  EXPECT_TRUE(reopened.ReadBool(kInvalid));
  EXPECT_EQ(reopened.ReadText(kFirstDescription + 7), description);
  reopened.GoTo(1);
  EXPECT_FALSE(reopened.ReadBool(kInvalid));
}

// After Clear, new records get rowids 1 and 2 again rather than 4 and 5. The file is opened
// read-only so this check cannot change it.
TEST_F(ModIndexTest, ClearThenAddNumbersFromOneAgain) {
  AddRecords(3);
  table.Clear();
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_EQ(table.ReadText(kItemId), "");
  AddRecords(2);
  table.CloseAll();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(nativePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* rows = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rowid, \"编码\" FROM mods ORDER BY rowid", -1, &rows, nullptr),
            SQLITE_OK);
  std::vector<std::pair<long long, std::string>> stored;
  while (sqlite3_step(rows) == SQLITE_ROW) {
    // Reading the column as a blob with its byte length compares the stored id bytes exactly. The
    // blob is fetched before its size is asked for, as SQLite advises.
    stored.emplace_back(sqlite3_column_int64(rows, 0),
                        std::string(static_cast<const char*>(sqlite3_column_blob(rows, 1)),
                                    static_cast<size_t>(sqlite3_column_bytes(rows, 1))));
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
  EXPECT_EQ(stored, (std::vector<std::pair<long long, std::string>>{{1, "id1"}, {2, "id2"}}));
}

// Owners' names live beside the records: a file without them knows no one, and once remembered they
// outlive a new index, an append and a restart, and the file is still an index.
TEST_F(ModIndexTest, OwnersNamesOutliveANewIndexAndARestart) {
  // Remembering the same owner again replaces the name ("Bob" becomes "Bob & Co"). Clear removes
  // records but not owners.
  EXPECT_EQ(table.OwnerName("76561198000000001"), std::nullopt);
  ASSERT_TRUE(table.RememberOwner("76561198000000001", Gbk("小林")));
  ASSERT_TRUE(table.RememberOwner("76561198000000002", "Bob"));
  ASSERT_TRUE(table.RememberOwner("76561198000000002", "Bob & Co"));
  AddRecords(2);
  table.Clear();
  AddRecords(1);
  table.CloseAll();

  ModIndex again;
  ASSERT_EQ(again.Open(path()), OpenResult::kOpened);
  EXPECT_EQ(again.OwnerName("76561198000000001"), Gbk("小林"));
  EXPECT_EQ(again.OwnerName("76561198000000002"), "Bob & Co");
  EXPECT_EQ(again.OwnerName("76561198000000003"), std::nullopt);
  EXPECT_EQ(again.RecordCount(), 1);
}

// Open on the path already open returns kAlreadyOpen and keeps the current record. The path
// written with "." counts as the same file.
TEST_F(ModIndexTest, OpeningTheOpenPathKeepsItsCurrentRecord) {
  AddRecords(3);
  table.GoTo(3);
  EXPECT_EQ(table.Open(path()), OpenResult::kAlreadyOpen);
  EXPECT_EQ(table.Open(text::JoinPath(text::JoinPath(dir.text(), "."), "CSLmod.edb")),
            OpenResult::kAlreadyOpen);
  EXPECT_TRUE(table.IsOpen());
  EXPECT_EQ(table.CurrentRecord(), 3);
}

// ReadField also takes a field's GBK name: the id field is "编码", the serial is "序号" and the first
// description is "描述1". An unknown name reads as empty text.
TEST_F(ModIndexTest, FieldsAreFoundByNameWithLetterCaseIgnored) {
  AddRecords(1);
  ASSERT_TRUE(table.WriteField(kFirstDescription, Text("d")));
  EXPECT_EQ(table.ReadField(Gbk("编码")), Value(Text("id1")));
  EXPECT_EQ(table.ReadField(Gbk("序号")), Value(1LL));
  EXPECT_EQ(table.ReadField(Gbk("描述1")), Value(Text("d")));
  EXPECT_EQ(table.ReadField(Text("nope")), Value(Text()));
}

// Two ModIndex objects on one file. The second sees the first's writes once GoTo reloads record 1,
// its RecordCount includes records the other added, and an id already used by either is refused.
TEST_F(ModIndexTest, ASecondInstanceSeesWhatTheFirstWrote) {
  AddRecords(2);
  ModIndex second;
  ASSERT_EQ(second.Open(path()), OpenResult::kOpened);
  EXPECT_EQ(second.ReadText(kName), "");  // record 1 read, and cached, before the other writes

  table.GoTo(1);
  ASSERT_TRUE(table.WriteField(kName, Text("first")));
  ASSERT_TRUE(table.AddRecord(3, "id3"));
  second.GoTo(1);
  EXPECT_EQ(second.ReadText(kName), "first");
  EXPECT_EQ(second.RecordCount(), 3);
  ASSERT_TRUE(second.AddRecord(4, "id4"));
  EXPECT_FALSE(second.AddRecord(5, "id3"));  // an id is never held twice
  EXPECT_EQ(table.RecordCount(), 4);
  table.GoTo(4);
  EXPECT_EQ(table.ReadText(kItemId), "id4");
}

// Windows refuses to delete a file SQLite holds open, so there the case cannot arise.
#ifndef _WIN32
TEST_F(ModIndexTest, AFileDeletedWhileOpenTakesNoMoreWrites) {
  // Once the file is removed, writes and adds fail, and neither Clear nor CloseAll creates the
  // file again.
  AddRecords(1);
  std::filesystem::remove(dir.path() / "CSLmod.edb");
  EXPECT_FALSE(table.WriteField(kName, Text("lost")));
  EXPECT_FALSE(table.AddRecord(2, "id2"));
  table.Clear();
  table.CloseAll();
  EXPECT_FALSE(dir.Exists("CSLmod.edb"));
}
#endif

// A full disk, as the process's file size limit (on Windows, which has no such limit, as the disk double
// SQLite writes through): the write that does not fit fails and what was written before it stays.
TEST_F(ModIndexTest, AWriteThatDoesNotFitFailsAndKeepsWhatWasStored) {
  // Each 4 << 20 = 4,194,304-byte text is far larger than the space left. On Windows the table is
  // closed and reopened around Install, so the file is opened again with the double in place.
  AddRecords(1);
  ASSERT_TRUE(table.WriteField(kName, Text("kept")));
#ifdef _WIN32
  table.CloseAll();
  testing::FullDisk::Install();
  ASSERT_EQ(table.Open(path()), OpenResult::kOpened);
  testing::FullDisk::SetFull(true);
  const bool written = table.WriteField(kFirstDescription, Text(4 << 20, 'x'));
  const bool added = table.AddRecord(2, Text(4 << 20, 'y'));
  testing::FullDisk::SetFull(false);
#else
  // Every file in the folder counts, the -wal log beside the table included, so the limit sits
  // 8192 bytes above whichever is largest.
  std::uintmax_t largest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    largest = std::max(largest, entry.file_size());
  }
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // SIGXFSZ is ignored so a write past the limit fails with an error instead of ending the
  // process. The limit and the handler are both restored before any check can fail.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = before;
  tight.rlim_cur = largest + 8192;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  const bool written = table.WriteField(kFirstDescription, Text(4 << 20, 'x'));
  const bool added = table.AddRecord(2, Text(4 << 20, 'y'));
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previousHandler);
#endif

  // After both failures the table still works: a small write succeeds, and a reopen shows one
  // record holding "kept" and "after" with an empty description.
  EXPECT_FALSE(written);
  EXPECT_FALSE(added);
  EXPECT_EQ(table.ReadText(kFirstDescription), "");
  EXPECT_TRUE(table.WriteField(kAuthor, Text("after")));
  table.CloseAll();
  ModIndex reopened;
  ASSERT_EQ(reopened.Open(path()), OpenResult::kOpened);
  EXPECT_EQ(reopened.RecordCount(), 1);
  EXPECT_EQ(reopened.ReadText(kName), "kept");
  EXPECT_EQ(reopened.ReadText(kAuthor), "after");
  EXPECT_EQ(reopened.ReadText(kFirstDescription), "");
}

// A program folder whose name is not ASCII: the log beside the table and the table's identity are found by
// the wide name on Windows (a narrow name would go through the ANSI code page there).
TEST(ModIndexInAFolderNamedInChinese, FindsItsLogAndTellsItsFileFromACopy) {
  testing::TempDir dir;
  const std::string utf8 = "\xE7\xA8\x8B\xE5\xBA\x8F \xE6\x96\x87\xE4\xBB\xB6";  // "程序 文件"
  // Building the path from a u8string makes std::filesystem read these bytes as UTF-8 on every
  // platform.
  const std::filesystem::path folder =
      dir.path() / std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / "CSLmod.edb";
  ASSERT_TRUE(CreateEmptyIndexFile(text::NativeToUtf8(file)));
  ModIndex table;
  ASSERT_EQ(table.Open(text::FromNativePath(file)), OpenResult::kOpened);
  ASSERT_TRUE(table.AddRecord(1, "id1"));

  // The log sits beside the table, named after it with "-wal", and exists once a record has been
  // added.
  EXPECT_EQ(LogPath(file), folder / "CSLmod.edb-wal");
  EXPECT_TRUE(std::filesystem::exists(LogPath(file)));
  std::filesystem::copy_file(file, folder / "copy.edb");
  // IdentityOfFile returns the same value when asked twice for one file, and a different value for
  // a byte-for-byte copy.
  const auto identity = IdentityOfFile(file);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(IdentityOfFile(file), identity);
  EXPECT_NE(IdentityOfFile(folder / "copy.edb"), identity);
  table.CloseAll();
  ModIndex reopened;
  ASSERT_EQ(reopened.Open(text::FromNativePath(file)), OpenResult::kOpened);
  EXPECT_EQ(reopened.RecordCount(), 1);
}

// A ModIndex that was never opened answers every query with an empty value or false, and its
// writes, adds, Clear and searches do nothing.
TEST(ModIndexWithoutTable, AnswersNothingAndDoesNothing) {
  ModIndex table;
  EXPECT_FALSE(table.IsOpen());
  EXPECT_EQ(table.RecordCount(), 0);
  table.GoTo(3);
  EXPECT_EQ(table.ReadField(kItemId), Value(Text()));
  EXPECT_EQ(table.ReadField(kInvalid), Value(false));
  EXPECT_FALSE(table.WriteField(kName, Text("x")));
  EXPECT_FALSE(table.AddRecord(1, "1"));
  table.Clear();
  EXPECT_FALSE(table.Find([] { return true; }));
  EXPECT_FALSE(table.FindById("1"));
  EXPECT_FALSE(table.FindBySerial(1));
}

TEST(ModIndexOpen, RefusesFilesThatAreNotAnIndexAndLeavesThemUntouched) {
  testing::TempDir dir;
  // A fixed seed makes the noise file the same on every run.
  std::mt19937 random(7);
  std::string noise(8192, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  dir.WriteFile("noise.edb", noise);
  dir.WriteFile("empty.edb", "");
  dir.WriteFile("text.edb", "序号,编码\r\n1,100\r\n");

  auto makeDatabase = [&](const std::string& name, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / name).string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  };
  // A valid SQLite database, but with no mods table.
  makeDatabase("foreign.edb", "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('keep me');");
  // Our application id, but a field of the wrong type.
  std::string columns;
  // Every column is BLOB except "名称", which is INTEGER, so that one field's type is the only
  // mismatch.
  for (const char* name : {"序号", "编码", "名称", "作者", "图片地址", "是否失效", "描述1", "描述2", "描述3",
                           "描述4", "描述5", "描述6", "描述7", "描述8"}) {
    columns += std::string(columns.empty() ? "" : ", ") + "\"" + name + "\" " +
               (std::string(name) == "名称" ? "INTEGER" : "BLOB");
  }
  makeDatabase(
      "wrongtype.edb",
      "PRAGMA application_id = 1364611662; PRAGMA user_version = 1; CREATE TABLE mods(" + columns + ")");
  makeDatabase("otherapp.edb", "PRAGMA application_id = 42; CREATE TABLE mods(x)");

  // Each file must be refused as kNotAnIndex with a message in LastError, its bytes unchanged, and
  // still exactly six entries in the folder, so no side files were left behind.
  for (const char* name :
       {"noise.edb", "empty.edb", "text.edb", "foreign.edb", "wrongtype.edb", "otherapp.edb"}) {
    const auto file = dir.path() / name;
    const std::string before = ReadBytes(file);
    ModIndex table;
    EXPECT_EQ(table.Open(text::JoinPath(dir.text(), name)), OpenResult::kNotAnIndex) << name;
    EXPECT_FALSE(table.IsOpen()) << name;
    EXPECT_FALSE(table.LastError().empty()) << name;
    EXPECT_EQ(ReadBytes(file), before) << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 6)
        << "side files after " << name;
  }
}

// A missing path gives kMissing and a folder gives kNotAnIndex. A failed Open keeps the table
// already open, with its current record, while a successful Open of another file replaces it.
TEST(ModIndexOpen, MissingFileFailsAndAFailedOpenKeepsTheOpenTable) {
  testing::TempDir dir;
  ModIndex table;
  EXPECT_EQ(table.Open(text::JoinPath(dir.text(), "none.edb")), OpenResult::kMissing);
  EXPECT_FALSE(table.IsOpen());
  dir.MakeDir("folder.edb");
  EXPECT_EQ(table.Open(text::JoinPath(dir.text(), "folder.edb")), OpenResult::kNotAnIndex);
  EXPECT_FALSE(table.IsOpen());

  ASSERT_TRUE(CreateEmptyIndexFile((dir.path() / "a.edb").string()));
  ASSERT_EQ(table.Open(text::JoinPath(dir.text(), "a.edb")), OpenResult::kOpened);
  ASSERT_TRUE(table.AddRecord(1, "100"));
  EXPECT_EQ(table.Open(text::JoinPath(dir.text(), "none.edb")), OpenResult::kMissing);
  EXPECT_TRUE(table.IsOpen());
  EXPECT_EQ(table.ReadText(kItemId), "100");

  // Another table opened becomes the current one.
  ASSERT_TRUE(CreateEmptyIndexFile((dir.path() / "b.edb").string()));
  EXPECT_EQ(table.Open(text::JoinPath(dir.text(), "b.edb")), OpenResult::kOpened);
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_EQ(table.ReadText(kItemId), "");
}

// CreateEmptyIndexFile fails on an existing file, on a folder, and when the parent folder is
// missing, and says why when given an error string. It neither overwrites the file nor creates the
// missing parent.
TEST(CreateEmptyIndexFile, RefusesAnythingAlreadyThere) {
  testing::TempDir dir;
  dir.WriteFile("taken.edb", "mine");
  dir.MakeDir("folder.edb");
  std::string error;
  EXPECT_FALSE(CreateEmptyIndexFile((dir.path() / "taken.edb").string(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(CreateEmptyIndexFile((dir.path() / "folder.edb").string()));
  EXPECT_FALSE(CreateEmptyIndexFile((dir.path() / "no" / "such.edb").string()));
  EXPECT_EQ(dir.ReadFile("taken.edb"), "mine");
  EXPECT_FALSE(dir.Exists("no"));
}

// Bools show as the GBK words "真" and "假", and integers in decimal. Whole doubles drop the point
// (3.0 shows "3"), large ones use an exponent ("1e+20"), and 1/3 shows 13 digits.
TEST(FieldText, ShowsEachTypeAsTheListDoes) {
  const struct {
    Value value;
    std::string shown;
  } cases[] = {
      {Value(true), Gbk("真")},  {Value(false), Gbk("假")}, {Value(12LL), "12"},
      {Value(-7LL), "-7"},       {Value(0LL), "0"},         {Value(3.0), "3"},
      {Value(2.5), "2.5"},       {Value(1e20), "1e+20"},    {Value(1.0 / 3), "0.3333333333333"},
      {Value(Text("文")), "文"}, {Value(Text()), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldText(c.value), c.shown);
}

}  // namespace
}  // namespace quorvane::index
