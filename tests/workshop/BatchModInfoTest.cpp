#include "workshop/BatchModInfo.h"

#include <gmock/gmock.h>

#include <numeric>

#include "LoopbackServer.h"
#include "SimulatedSteam.h"
#include "WorkshopFixture.h"

namespace quorvane::workshop {
namespace {

using ::testing::ElementsAre;
using testing::LoopbackAnswer;
using testing::SimulatedItem;
using testing::SimulatedSteam;

const std::string kAlice = "76561198000000001";
const std::string kBob = "76561198000000002";
const std::string kNobody = "76561198000000003";

class BatchModInfoTest : public WorkshopTest {
 protected:
  BatchModInfoTest() {
    window.SetText(Control::PagePrefixBox, steam.PagePrefix());
    workspace.steam.webApi = steam.WebApi();
    steam.AddOwner(kAlice, "Alice");
    steam.AddOwner(kBob, "Bob & Co");
  }

  // The pauses the pacing made, on the window's clock: every pause but the summary's.
  long long PacingWaitMs() const {
    return std::accumulate(window.pumps.begin(), window.pumps.end() - 1, 0LL);
  }

  SimulatedSteam steam{[this] { return window.clockMs; }};
};

TEST_F(BatchModInfoTest, FillsWhatIsEmptyMarksWhatIsGoneAndAsksEachOwnerOnce) {
  steam.AddItem({"1001", 1, "Road Kit", "[b]Roads[/b]\nfor [url=https://x]towns[/url]",
                 "https://images.steamusercontent.com/ugc/1/A/", kAlice});
  steam.AddItem(
      {"1002", 1, "Not This Name", "not this", "https://images.steamusercontent.com/ugc/2/B/", kAlice});
  steam.AddItem({"1003", 9});
  steam.AddItem({"1004", 1, "Known", "D", "", kBob});
  steam.AddItem({"1006", 1, "Orphan", "", "", kNobody});
  steam.AddItem({"1007", 1, "Bus \xE4\xB8\xAD", "", "", kBob});
  AddMods({{"1001"},
           {"1002", false, "Kept Name", "", "", "kept words"},
           {"1003"},
           {"1004", false, "", "Known Author"},
           {"1005", true},
           {"mods backup"},
           {"1006"},
           {"1007"}});

  FetchModInfoInBatches(workspace);

  // One request to the API for every record asked about; one profile request per owner, no item page.
  ASSERT_EQ(steam.ApiRequests().size(), 1u);
  EXPECT_EQ(
      steam.ApiRequests()[0].body,
      "itemcount=5&publishedfileids%5B0%5D=1001&publishedfileids%5B1%5D=1002&publishedfileids%5B2%5D=1003&"
      "publishedfileids%5B3%5D=1006&publishedfileids%5B4%5D=1007");
  EXPECT_EQ(steam.ProfileRequests(), 3);
  EXPECT_EQ(steam.PageRequests(), 0);
  EXPECT_EQ(steam.Refusals(), 0);

  EXPECT_EQ(Field(1, index::kName), "Road Kit");
  EXPECT_EQ(Field(1, index::kAuthor), "Alice");
  EXPECT_EQ(Field(1, index::kFirstDescription), "Roads<br>for towns");
  EXPECT_EQ(Field(1, index::kPreviewUrl), "https://images.steamusercontent.com/ugc/1/A/");
  EXPECT_EQ(Field(1, index::kInvalid), Gbk("假"));
  // Filled fields are kept; what was empty is filled.
  EXPECT_EQ(Field(2, index::kName), "Kept Name");
  EXPECT_EQ(Field(2, index::kFirstDescription), "kept words");
  EXPECT_EQ(Field(2, index::kAuthor), "Alice");
  EXPECT_EQ(Field(2, index::kPreviewUrl), "https://images.steamusercontent.com/ugc/2/B/");
  EXPECT_EQ(Field(3, index::kInvalid), Gbk("真"));
  EXPECT_EQ(Field(3, index::kName), "");
  EXPECT_EQ(Field(4, index::kName), "");  // an author already known: not asked about
  // An owner whose name cannot be had: no SteamID64 stands in for it, and the next run asks again.
  EXPECT_EQ(Field(7, index::kName), "Orphan");
  EXPECT_EQ(Field(7, index::kAuthor), "");
  EXPECT_EQ(Field(8, index::kName), Gbk("Bus 中"));
  EXPECT_EQ(Field(8, index::kAuthor), "Bob & Co");
  // The list shows what landed.
  EXPECT_EQ(list.CellText(0, 3), "Alice");
  EXPECT_EQ(list.CellText(2, 5), Gbk("真"));

  const Text line = Gbk("批量获取MOD信息完成，共获取MOD信息5个，其中已删除、隐藏或被封禁1个");
  EXPECT_EQ(window.progressLines.back(), line);
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n") + line +
                                             Gbk("\r\n作者名称：获取到2个，未能获取1个（这些MOD下次再查）") +
                                             Gbk("\r\n目录名不是创意工坊编号，没有查询：mods backup")));

  // The next run asks only about the record still without an author, and only its owner.
  FetchModInfoInBatches(workspace);
  EXPECT_EQ(steam.ApiRequests().back().body, "itemcount=1&publishedfileids%5B0%5D=1006");
  EXPECT_EQ(steam.ProfileRequests(), 4);
  ModIndex reader;
  ASSERT_EQ(reader.Open(workspace.TablePath()), index::OpenResult::kOpened);
  EXPECT_EQ(reader.OwnerName(kBob), "Bob & Co");
}

TEST_F(BatchModInfoTest, AHundredIdsARequestAndAFailedRequestIsReportedAndPassedOver) {
  testing::LoopbackServer api;
  workspace.steam.webApi = api.Url("");
  const std::string path = "/ISteamRemoteStorage/GetPublishedFileDetails/v1/";
  api.AnswerInTurn(path,
                   {LoopbackAnswer::Status(400, "<html>Bad Request</html>"), LoopbackAnswer::Ok("not json"),
                    LoopbackAnswer::Ok(
                        R"({"response":{"result":1,"resultcount":1,"publishedfiledetails":[)"
                        R"({"publishedfileid":"300","result":9},{"publishedfileid":"350","result":9}]}})")});
  std::vector<Mod> mods;
  for (int i = 1; i <= 250; ++i) mods.push_back({std::to_string(100 + i)});
  AddMods(mods);

  FetchModInfoInBatches(workspace);

  const auto requests = api.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[0].body.starts_with("itemcount=100&"));
  EXPECT_TRUE(requests[2].body.starts_with("itemcount=50&"));
  EXPECT_THAT(requests[2].body, ::testing::EndsWith("publishedfileids%5B49%5D=350"));
  // An answer is matched to its own batch: 300 was asked in the second, whose answer failed.
  EXPECT_EQ(Field(200, index::kInvalid), Gbk("假"));
  EXPECT_EQ(Field(250, index::kInvalid), Gbk("真"));
  Text unanswered;
  for (int id = 301; id <= 320; ++id) unanswered += (id == 301 ? "" : Gbk("，")) + std::to_string(id);
  EXPECT_THAT(window.logEntries,
              ElementsAre(Gbk("\r\n\r\n第1批查询失败（HTTP 400），这100个MOD下次再查。"),
                          Gbk("\r\n\r\n第2批查询失败（not the expected answer），这100个MOD下次再查。"),
                          Gbk("\r\n\r\n批量获取MOD信息完成，共获取MOD信息1个，其中已删除、隐藏或被封禁1个"
                              "\r\nSteam没有给出可用回答的MOD49个，下次再查：") +
                              unanswered + Gbk("等")));
  EXPECT_EQ(window.progressBar, std::make_pair(0, 0));
}

// Owners' profiles are on the Workshop's host, which limits clients: asked at the pacing, they provoke no
// refusal; asked faster than allowed, the run backs off and is never blocked; blocked, it stops at once.
TEST_F(BatchModInfoTest, ProfilesAreAskedAtThePaceTheWorkshopAllows) {
  struct Case {
    const char* what;
    long long allowedEveryMs;
    long long pacingMs;
    bool expectRefusals;
  };
  int firstRecord = 1;
  for (const Case& c : {Case{"paced as allowed", 2000, 2000, false}, Case{"too fast", 5000, 2000, true}}) {
    SCOPED_TRACE(c.what);
    // Six mods of six owners not known yet.
    std::vector<Mod> mods;
    for (int i = 0; i < 6; ++i) {
      const std::string owner = std::to_string(76561198000000100ull + firstRecord + i);
      steam.AddOwner(owner, "Owner " + std::to_string(firstRecord + i));
      steam.AddItem({std::to_string(2000 + firstRecord + i), 1, "Item", "", "", owner});
      mods.push_back({std::to_string(2000 + firstRecord + i)});
    }
    AddMods(mods);
    window.pumps.clear();
    steam.Limit(1, c.allowedEveryMs);
    workspace.steam.intervalMs = c.pacingMs;
    const int refusalsBefore = steam.Refusals();
    FetchModInfoInBatches(workspace);
    EXPECT_EQ(steam.Refusals() > refusalsBefore, c.expectRefusals);
    EXPECT_EQ(steam.Blocks(), 0);
    if (!c.expectRefusals) {
      EXPECT_EQ(PacingWaitMs(), 5 * 2000);
    }
    // Backing off, the run either names every owner or stops on three refusals in a row; either way it is
    // never blocked, and whoever was named is right.
    for (int r = firstRecord; r < firstRecord + 6; ++r) {
      const Text author = Field(r, index::kAuthor);
      if (!c.expectRefusals || !author.empty()) {
        EXPECT_EQ(author, "Owner " + std::to_string(r));
      }
    }
    firstRecord += 6;
  }
}

// With the player's key, owners' names come a hundred a request from the Web API and no profile is asked
// but those of owners it leaves out; the key is never shown.
TEST_F(BatchModInfoTest, WithAKeyNamesComeAHundredARequest) {
  const std::string key = "0123456789abcdef0123456789ABCDEF";
  steam.AcceptKey(key);
  workspace.steam.webApiKey = key;
  std::vector<Mod> mods;
  for (int i = 0; i < 150; ++i) {
    const std::string owner = std::to_string(76561198000001000ull + i);
    steam.AddOwner(owner, i == 7 ? "\xF0\x9F\x9A\x8C ]]> \xE4\xB8\xAD" : "Owner " + std::to_string(i));
    steam.AddItem({std::to_string(4000 + i), 1, "Item", "", "", owner});
    mods.push_back({std::to_string(4000 + i)});
  }
  steam.DeleteAccount("76561198000001003");  // left out by the API; its profile says it is gone
  AddMods(mods);

  FetchModInfoInBatches(workspace);

  EXPECT_EQ(steam.ApiCalls("GetPlayerSummaries"), 2);
  EXPECT_EQ(steam.ProfileRequests(), 1);
  EXPECT_EQ(Field(1, index::kAuthor), "Owner 0");
  EXPECT_EQ(Field(8, index::kAuthor), text::Utf8ToGbk("\xF0\x9F\x9A\x8C ]]> \xE4\xB8\xAD"));
  EXPECT_EQ(Field(4, index::kAuthor), "");
  EXPECT_EQ(Field(150, index::kAuthor), "Owner 149");
  for (const auto& request : steam.ApiRequests()) {
    if (request.target.find("GetPlayerSummaries") != std::string::npos) {
      EXPECT_NE(request.target.find("key=" + key + "&steamids="), std::string::npos);
    }
  }
  EXPECT_EQ(window.logEntries.back(),
            Gbk("\r\n\r\n批量获取MOD信息完成，共获取MOD信息150个，其中已删除、隐藏或被封禁0个"
                "\r\n作者名称：获取到149个，未能获取1个（这些MOD下次再查）"));
  for (const Text& line : window.progressLines) EXPECT_EQ(line.find(key), Text::npos);
}

// A key Steam refuses is dropped for the rest of the run, with one line, and the names are asked the slow
// way.
TEST_F(BatchModInfoTest, ARefusedKeyIsDroppedAndTheNamesAskedTheSlowWay) {
  const std::string key = "0123456789abcdef0123456789ABCDEF";
  steam.AcceptKey("ffffffffffffffffffffffffffffffff");
  workspace.steam.webApiKey = key;
  steam.AddItem({"5001", 1, "Item", "", "", kAlice});
  steam.AddItem({"5002", 1, "Item", "", "", kBob});
  AddMods({{"5001"}, {"5002"}});

  FetchModInfoInBatches(workspace);

  EXPECT_EQ(steam.ApiCalls("GetPlayerSummaries"), 1);
  EXPECT_EQ(steam.ProfileRequests(), 2);
  EXPECT_EQ(Field(1, index::kAuthor), "Alice");
  EXPECT_EQ(Field(2, index::kAuthor), "Bob & Co");
  ASSERT_EQ(window.logEntries.size(), 2u);
  EXPECT_EQ(window.logEntries[0],
            Gbk("\r\n\r\nSteam拒绝了CSLinfo.txt中的Web API密钥（HTTP 403），本次其余的作者名称改为"
                "逐个查询，会慢一些。请检查密钥是否正确。"));
  for (const Text& line : window.logEntries) EXPECT_EQ(line.find(key), Text::npos);
}

TEST_F(BatchModInfoTest, ABlockStopsTheRunAtOnce) {
  for (int i = 0; i < 3; ++i) {
    const std::string owner = std::to_string(76561198000000200ull + i);
    steam.AddItem({std::to_string(3000 + i), 1, "Item", "", "", owner});
  }
  AddMods({{"3000"}, {"3001"}, {"3002"}});
  steam.Block();

  FetchModInfoInBatches(workspace);

  EXPECT_EQ(steam.ProfileRequests(), 1);
  EXPECT_EQ(Field(1, index::kName), "Item");
  EXPECT_EQ(Field(1, index::kAuthor), "");
  EXPECT_THAT(window.logEntries.back(), ::testing::HasSubstr(Gbk("（403）")));
}

}  // namespace
}  // namespace quorvane::workshop
