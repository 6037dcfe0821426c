// Every answer of the Web API is checked against what was asked, by both steps that ask it.
#include <gmock/gmock.h>

#include "LoopbackServer.h"
#include "Platform.h"
#include "WorkshopFixture.h"
#include "workshop/BatchModInfo.h"
#include "workshop/RemovedAndUpdated.h"

namespace quorvane::workshop {
namespace {

using testing::LoopbackAnswer;
using testing::LoopbackServer;

const std::string kDetails = "/ISteamRemoteStorage/GetPublishedFileDetails/v1/";

std::string Answer(const std::string& entries) {
  return R"({"response":{"result":1,"resultcount":2,"publishedfiledetails":[)" + entries + "]}}";
}
std::string Entry(const std::string& id, int result, const std::string& title = "T") {
  return R"({"publishedfileid":")" + id + R"(","result":)" + std::to_string(result) + R"(,"title":")" +
         title + R"("})";
}

class AnswerCheckTest : public WorkshopTest {
 protected:
  AnswerCheckTest() {
    window.SetText(Control::PagePrefixBox, server.Url("/page?id="));
    workspace.steam.webApi = server.Url("");
    AddMods({{"1001"}, {"1002"}});
  }
  LoopbackServer server;
};

// What a failed call, a doubled or missing entry, an entry not asked about or a code that says nothing of
// the item does to the check for removed items: each record counts once, and what was not answered is
// named and asked again by the next run.
TEST_F(AnswerCheckTest, TheCheckForRemovedItemsCountsEachRecordOnceAndNamesWhatWasNotAnswered) {
  const Text noAcf = Gbk("\r\n没有找到Steam的订阅记录文件");
  const struct {
    const char* what;
    std::string body;
    Text summary;   // up to the note on the subscription record
    Text after;     // after it
    Text invalid1;  // once marked, a record stays marked
    Text invalid2;
  } cases[] = {
      {"the call failed as a whole", R"({"response":{"result":2,"resultcount":0}})", Gbk("：0个"), "",
       Gbk("假"), Gbk("假")},
      {"an entry twice", Answer(Entry("1001", 9) + "," + Entry("1001", 9) + "," + Entry("1002", 1)),
       Gbk("：1个，行号：1"), "", Gbk("真"), Gbk("假")},
      {"an entry left out", Answer(Entry("1001", 1)), Gbk("：0个"),
       Gbk("\r\nSteam没有给出可用回答的MOD1个，下次再查：1002"), Gbk("真"), Gbk("假")},
      {"an entry not asked about", Answer(Entry("1001", 1) + "," + Entry("1002", 1) + "," + Entry("9999", 9)),
       Gbk("：0个"), "", Gbk("真"), Gbk("假")},
      {"codes that say nothing of the item", Answer(Entry("1001", 16) + "," + Entry("1002", 2)), Gbk("：0个"),
       Gbk("\r\nSteam没有给出可用回答的MOD2个，下次再查：1001，1002"), Gbk("真"), Gbk("假")},
      {"a code past 32 bits is no 1",
       Answer(Entry("1001", 1) + R"(,{"publishedfileid":"1002","result":4294967297})"), Gbk("：0个"),
       Gbk("\r\nSteam没有给出可用回答的MOD1个，下次再查：1002"), Gbk("真"), Gbk("假")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.Answer(kDetails, LoopbackAnswer::Ok(c.body));

    CheckRemovedAndUpdated(workspace);

    const Text& log = window.logEntries.back();
    EXPECT_TRUE(log.starts_with(
        Gbk("\r\n\r\n检查失效和更新完成\r\n创意工坊上已不可用（已删除、隐藏或被封禁，已标记为失效）") +
        c.summary + noAcf))
        << log;
    const size_t acfNoteEnd = log.find(Gbk("只检查了创意工坊上是否可用。"));
    ASSERT_NE(acfNoteEnd, Text::npos);
    EXPECT_EQ(log.substr(acfNoteEnd + Gbk("只检查了创意工坊上是否可用。").size()), c.after);
    EXPECT_EQ(Field(1, index::kInvalid), c.invalid1);
    EXPECT_EQ(Field(2, index::kInvalid), c.invalid2);
    if (std::string(c.what) == "the call failed as a whole") {
      EXPECT_EQ(window.logEntries.at(window.logEntries.size() - 2),
                Gbk("\r\n\r\n第1批查询失败（not the expected answer），这2个MOD下次再查。"));
    }
  }
}

// Only the codes that say an item is gone or hidden mark it invalid; any other leaves the record as it was,
// so that the next run asks about it again.
TEST_F(AnswerCheckTest, OnlyGoneHiddenOrBannedMarksAModInvalid) {
  for (const int code : {2, 16, 20, 9, 15, 17}) {
    SCOPED_TRACE(code);
    AddMods({{std::to_string(2000 + code)}});
  }
  std::string entries = Entry("1001", 1, "Kept") + "," + Entry("1002", 1, "Also");
  for (const int code : {2, 16, 20, 9, 15, 17}) entries += "," + Entry(std::to_string(2000 + code), code);
  server.Answer(kDetails, LoopbackAnswer::Ok(Answer(entries)));

  FetchModInfoInBatches(workspace);

  EXPECT_EQ(Field(1, index::kName), "Kept");
  for (int r = 3; r <= 5; ++r) EXPECT_EQ(Field(r, index::kInvalid), Gbk("假")) << r;
  for (int r = 6; r <= 8; ++r) EXPECT_EQ(Field(r, index::kInvalid), Gbk("真")) << r;
  EXPECT_EQ(window.logEntries.back(),
            Gbk("\r\n\r\n批量获取MOD信息完成，共获取MOD信息5个，其中已删除、隐藏或被封禁3个"
                "\r\nSteam没有给出可用回答的MOD3个，下次再查：2002，2016，2020"));

  // The next run asks about those again (and the two whose owner is still unknown).
  server.Answer(kDetails, LoopbackAnswer::Ok(Answer(Entry("2002", 1, "Back"))));
  FetchModInfoInBatches(workspace);
  EXPECT_EQ(server.Requests().back().body.substr(0, 12), "itemcount=5&");
  EXPECT_EQ(Field(3, index::kName), "Back");
}

// One title with a byte that is not UTF-8, or half a UTF-16 pair escaped, costs a character, not the batch.
TEST_F(AnswerCheckTest, OneOddStringCostsOneCharacterNotTheBatch) {
  server.Answer(kDetails, LoopbackAnswer::Ok(Answer(Entry("1001", 1, "Bad\xFF byte") + "," +
                                                    Entry("1002", 1, "Half \\ud83d pair"))));

  FetchModInfoInBatches(workspace);

  EXPECT_EQ(Field(1, index::kName), text::Utf8ToGbk("Bad\xEF\xBF\xBD byte"));
  EXPECT_EQ(Field(2, index::kName), text::Utf8ToGbk("Half \xEF\xBF\xBD pair"));
}

}  // namespace
}  // namespace quorvane::workshop
