/*
 * Tests the collection selector against a simulated Steam Web API and a loopback server. Each test
 * sets up collections or raw answers, then types an answer into the text prompt through Select,
 * which runs SelectCollectionMods. It then checks which list rows are selected, which
 * GetCollectionDetails request bodies were sent and what log entry was written. CollectionIdOf is
 * also tested on its own, for which typed strings yield an id. The fixture points both the
 * page-prefix box and the workspace's Web API address at the simulated service before any test
 * body runs.
 */
#include "workshop/Collections.h"

#include <gmock/gmock.h>

#include "LoopbackServer.h"
#include "SimulatedSteam.h"
#include "WorkshopFixture.h"

namespace quorvane::workshop {
namespace {

using testing::LoopbackAnswer;
using testing::SimulatedSteam;

const Text kTitle = Gbk("选择合集中的MOD");
// Every finishing log entry begins with this text after two CRLFs, so expected entries are built
// by appending to it.
const Text kDone = Gbk("\r\n\r\n选择合集中的MOD完成");

class CollectionsTest : public WorkshopTest {
 protected:
  CollectionsTest() {
    window.SetText(Control::PagePrefixBox, steam.PagePrefix());
    workspace.steam.webApi = steam.WebApi();
  }
  // The answer is queued before the call so that the prompt the selector raises receives it.
  void Select(const Text& typed) {
    window.AnswerAskText(typed);
    SelectCollectionMods(workspace);
  }
  // The ids each GetCollectionDetails request asked about, in order.
  std::vector<std::string> CollectionForms() const {
    std::vector<std::string> forms;
    for (const auto& request : steam.ApiRequests()) {
      // Only the target names the method; the ids are in the form body, e.g.
      // collectioncount=2&publishedfileids%5B0%5D=901&publishedfileids%5B1%5D=902, where %5B and
      // %5D are the escaped brackets.
      if (request.target.find("GetCollectionDetails") != std::string::npos) forms.push_back(request.body);
    }
    return forms;
  }

  // Members are initialised before the constructor body runs, so steam already exists when the
  // constructor reads its prefix and Web API address.
  SimulatedSteam steam{[this] { return window.clockMs; }};
};

TEST(CollectionIdOfTest, TheDigitsAloneOrAfterId) {
  const struct {
    const char* typed;
    std::optional<std::string> id;
  } cases[] = {
      {"123456", "123456"},
      {"  123456 ", "123456"},
      {"https://steamcommunity.com/sharedfiles/filedetails/?id=2036578404", "2036578404"},
      {"https://steamcommunity.com/workshop/filedetails/?appid=255710&id=77&searchtext=", "77"},
      {"steamcommunity.com/sharedfiles/filedetails/?id=0012", std::nullopt},
      {"?appid=255710", std::nullopt},
      {"collection", std::nullopt},
      {"-5", std::nullopt},
  };
  // Surrounding spaces are ignored, and after an address the value of id= is taken even when other
  // parameters follow it. A leading zero, a missing id= or a minus sign yields no id.
  for (const auto& c : cases) EXPECT_EQ(CollectionIdOf(c.typed), c.id) << c.typed;
}

// A collection holding items and collections, one of which holds its parent and one a collection of its
// own: every collection is asked once, items listed twice count once, the rows the index holds are selected
// in place of what was, and what it does not hold is named.
TEST_F(CollectionsTest, SelectsTheRowsOfEveryModOfTheNestedCollections) {
  // The second number of each child is its file type: 0 for an item, 2 for a collection. 900 lists
  // 1001 twice, and 901 points back to 900 and again to 902, so the walk must skip collections it
  // has already asked about.
  steam.AddCollection("900", {{"1001", 0}, {"1002", 0}, {"901", 2}, {"1001", 0}, {"902", 2}});
  steam.AddCollection("901", {{"1003", 0}, {"9999", 0}, {"900", 2}, {"902", 2}});
  steam.AddCollection("902", {{"1004", 0}, {"8888", 0}, {"903", 2}});
  steam.AddCollection("903", {{"1002", 0}});
  AddMods({{"1005"}, {"1001"}, {"1002"}, {"1003"}, {"1004"}});
  // Row 0 holds 1005, which no collection names, so its loss shows that the earlier selection is
  // replaced rather than added to.
  list.SelectRow(0);  // an earlier selection

  Select(Gbk("https://steamcommunity.com/sharedfiles/filedetails/?id=900"));

  EXPECT_EQ(window.textQuestions,
            std::vector<Text>{kTitle + "|" + Gbk("合集的编号或创意工坊地址（含有id=编号）：")});
  // Requests go one level at a time: 900 alone, then 901 and 902 together, then 903. 900 is not
  // asked again when reached from 901.
  EXPECT_EQ(CollectionForms(), (std::vector<std::string>{"collectioncount=1&publishedfileids%5B0%5D=900",
                                                         "collectioncount=2&publishedfileids%5B0%5D=901&"
                                                         "publishedfileids%5B1%5D=902",
                                                         "collectioncount=1&publishedfileids%5B0%5D=903"}));
  // Rows 1 to 4 hold 1001 to 1004. The log counts six distinct mods (1001 to 1004, 9999 and 8888)
  // and numbers rows from one, so row 1 is written as 2.
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(window.focus, Control::ModListView);
  EXPECT_EQ(window.logEntries,
            std::vector<Text>{kDone + Gbk("\r\n合集900中共有MOD6个（含其中合集里的MOD）"
                                          "\r\n在索引中并已选中：4个，行号：2，3，4，5"
                                          "\r\n不在索引中（没有订阅）：2个，编号：9999，8888")});
}

TEST_F(CollectionsTest, LevelsPastTheFifthAreNamedNotWalked) {
  // Collections 911 to 916 form a chain, each holding item 1000 + level and the next collection.
  for (int level = 1; level <= 6; ++level) {
    steam.AddCollection(std::to_string(910 + level),
                        {{std::to_string(1000 + level), 0}, {std::to_string(911 + level), 2}});
  }
  AddMods({{"1001"}, {"1005"}, {"1006"}});

  Select("911");

  // Only five levels are asked (911 to 915), so items 1001 to 1005 are counted and 916 is only
  // named. Row 2's 1006 lies past the limit and stays unselected.
  EXPECT_EQ(CollectionForms().size(), 5u);
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0, 1}));
  EXPECT_EQ(window.logEntries.back(), kDone + Gbk("\r\n合集911中共有MOD5个（含其中合集里的MOD）"
                                                  "\r\n在索引中并已选中：2个，行号：1，2"
                                                  "\r\n不在索引中（没有订阅）：3个，编号：1002，1003，1004"
                                                  "\r\n超过5层、没有查询的合集：916"));
}

TEST_F(CollectionsTest, AnIdThatIsNoCollectionSaysSoAndCancelDoesNothing) {
  steam.AddItem({"1001", 1, "An item"});
  AddMods({{"1001"}});
  list.SelectRow(0);
  // 1001 is a real item and 777 is unknown; both leave row 0 selected and log the same notice.
  for (const char* typed : {"1001", "777"}) {
    Select(typed);
    EXPECT_EQ(window.logEntries.back(),
              kDone + Gbk("\r\n") + typed +
                  Gbk("不是合集（Steam上没有这个编号的合集，或合集是空的），没有改变选择。"));
  }
  EXPECT_EQ(list.SelectedRows(), std::vector<int>{0});

  const size_t requests = steam.ApiRequests().size();
  const size_t entries = window.logEntries.size();
  // With no queued answer the prompt behaves as cancelled. Neither this nor text without a number
  // sends a request or logs, and only one message box appears in the whole test.
  SelectCollectionMods(workspace);  // Cancel
  Select("no number here");
  EXPECT_EQ(steam.ApiRequests().size(), requests);
  EXPECT_EQ(window.logEntries.size(), entries);
  EXPECT_EQ(window.messages.size(), 1u);
}

// Answers that are cut, hold ids that are no numbers, or list a hundred thousand children.
TEST_F(CollectionsTest, OddAnswersSelectWhatTheySayAndNoMore) {
  testing::LoopbackServer api;
  // A loopback server takes the place of the simulated service, so raw bodies can be served for
  // the details path.
  workspace.steam.webApi = api.Url("");
  const std::string path = "/ISteamRemoteStorage/GetCollectionDetails/v1/";
  AddMods({{"1001"}, {"1002"}});
  // One collection whose 100000 children are items 1001 to 101000. It includes 1001 and 1002, so
  // both rows are selected and the log is checked only by its start.
  std::string many =
      R"({"response":{"result":1,"resultcount":1,"collectiondetails":[{"publishedfileid":"5","result":1,"children":[)";
  for (int i = 1; i <= 100'000; ++i)
    many += (i == 1 ? "" : ",") + std::string(R"({"publishedfileid":")") + std::to_string(1000 + i) +
            R"(","filetype":0})";
  many += "]}]}}";
  // A body cut mid-key counts as no answer: nothing is selected and a retry notice is logged.
  // Children whose id is not digits, or which have no id, are dropped, leaving only 1002 at row 1.
  const struct {
    const char* what;
    std::string body;
    std::vector<int> selected;
    Text log;
  } cases[] = {
      {"cut",
       R"({"response":{"result":1,"collectiondetails":[{"publishedfileid":"5","result":1,"chi)",
       {},
       kDone + Gbk("\r\n没有得到Steam的回答，请稍后再试。")},
      {"ids that are no numbers",
       R"({"response":{"result":1,"collectiondetails":[{"publishedfileid":"5","result":1,"children":[)"
       R"({"publishedfileid":"abc","filetype":0},{"publishedfileid":"1002","filetype":0},{"filetype":0}]}]}})",
       {1},
       kDone + Gbk("\r\n合集5中共有MOD1个（含其中合集里的MOD）\r\n在索引中并已选中：1个，行号：2")},
      {"a hundred thousand children", many, {0, 1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass replaces the answer for the path before selecting again, so each case sees only
    // its own body.
    api.Answer(path, LoopbackAnswer::Ok(c.body));
    Select("5");
    EXPECT_EQ(list.SelectedRows(), c.selected);
    if (!c.log.empty()) {
      EXPECT_EQ(window.logEntries.back(), c.log);
    } else {
      EXPECT_THAT(window.logEntries.back(), ::testing::StartsWith(kDone + Gbk("\r\n合集5中共有MOD100000个")));
    }
  }
}

}  // namespace
}  // namespace quorvane::workshop
