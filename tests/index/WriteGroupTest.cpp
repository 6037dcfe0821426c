/*
 * Tests WriteGroup on a ModIndex opened over a freshly created empty CSLmod.edb. While a group is
 * open, the table reads its own writes back at once. The writes reach the file through Commit,
 * through CloseAll, or once the group has left scope, after which a further write commits by
 * itself. A second ModIndex opened on the same path stands for another instance of the program.
 */
#include <gtest/gtest.h>

#include "EmptyIndexFile.h"
#include "TempDir.h"
#include "index/ModIndex.h"
#include "text/Encoding.h"

namespace quorvane::index {
namespace {

class WriteGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateEmptyIndexFile((dir.path() / "CSLmod.edb").string()));
    ASSERT_EQ(table.Open(path()), OpenResult::kOpened);
  }
  Text path() const { return text::JoinPath(dir.text(), "CSLmod.edb"); }

  // What another instance of the program would read from the file now.
  int CountSeenFromOutside() {
    // A fresh ModIndex is opened on each call, so nothing held by table can show through.
    ModIndex other;
    other.Open(path());
    return other.RecordCount();
  }

  testing::TempDir dir;
  ModIndex table;
};

TEST_F(WriteGroupTest, GroupedWritesReachTheFileWhenCommitted) {
  WriteGroup group(table);
  ASSERT_TRUE(table.AddRecord(1, "111"));
  ASSERT_TRUE(table.WriteField(kName, Text("a name")));
  EXPECT_EQ(table.RecordCount(), 1) << "the group's own writes are read back at once";
  group.Commit();
  EXPECT_EQ(CountSeenFromOutside(), 1);
  ModIndex other;
  other.Open(path());
  EXPECT_EQ(other.ReadText(kName), "a name");
}

TEST_F(WriteGroupTest, ClosingTheTableCommitsAnOpenGroup) {
  WriteGroup group(table);
  ASSERT_TRUE(table.AddRecord(1, "111"));
  ASSERT_TRUE(table.AddRecord(2, "222"));
  table.CloseAll();
  EXPECT_EQ(CountSeenFromOutside(), 2);
}

TEST_F(WriteGroupTest, AWriteAfterTheGroupEndsIsItsOwnCommit) {
  {
    WriteGroup group(table);
    ASSERT_TRUE(table.AddRecord(1, "111"));
  }
  ASSERT_TRUE(table.AddRecord(2, "222"));
  EXPECT_EQ(CountSeenFromOutside(), 2);
}

TEST_F(WriteGroupTest, ForEachRecordGivesEveryRecordInOrderAndKeepsTheCurrentOne) {
  for (int r = 1; r <= 3; ++r) ASSERT_TRUE(table.AddRecord(r, "id" + std::to_string(r)));
  // Record 2 is made current and marked invalid, so the walk must both show the flag and leave the
  // current record alone.
  table.GoTo(2);
  ASSERT_TRUE(table.WriteField(kInvalid, true));
  std::vector<std::string> seen;
  table.ForEachRecord([&seen](long long record, const quorvane::index::Record& fields) {
    // Field 0 is the record number, field 1 the id and field 5 the kInvalid flag, which FieldText
    // renders as falseText or trueText.
    seen.push_back(std::to_string(record) + ":" + FieldText(fields[0]) + ":" + FieldText(fields[1]) + ":" +
                   FieldText(fields[5]));
  });
  const std::string falseText = text::Gbk("假");
  const std::string trueText = text::Gbk("真");
  EXPECT_EQ(seen, (std::vector<std::string>{"1:1:id1:" + falseText, "2:2:id2:" + trueText,
                                            "3:3:id3:" + falseText}));
  // Walking every record must leave the current record where GoTo put it.
  EXPECT_EQ(table.CurrentRecord(), 2);
}

}  // namespace
}  // namespace quorvane::index
