/*
 * Checks the step that asks Steam's Web API about each mod record whose id is a number and
 * compares the answer with Steam's local record of installed items. The fixture points the window
 * at a simulated Steam and at the library's content folder. Each test writes records, folders and
 * an .acf text, then runs CheckRemovedAndUpdated. It then reads back the requests made, the log,
 * the invalid field in the file and the list, and the selection. Acf, Installed and Details build
 * that keyvalues text, and the last test calls the record's reader and path helper directly.
 */
#include "workshop/RemovedAndUpdated.h"

#include <gmock/gmock.h>

#include "Platform.h"
#include "SimulatedSteam.h"
#include "WorkshopFixture.h"

namespace quorvane::workshop {
namespace {

using ::testing::ElementsAre;
using testing::SimulatedSteam;

// Steam's record of a library's Workshop items, as the client writes it.
std::string Acf(const std::string& installed, const std::string& details) {
  return "\"AppWorkshop\"\n{\n\t\"appid\"\t\t\"255710\"\n\t\"SizeOnDisk\"\t\t\"123\"\n"
         "\t\"WorkshopItemsInstalled\"\n\t{\n" +
         installed + "\t}\n\t\"WorkshopItemDetails\"\n\t{\n" + details + "\t}\n}\n";
}
std::string Installed(const std::string& id, long long timeUpdated) {
  return "\t\t\"" + id + "\"\n\t\t{\n\t\t\t\"size\"\t\t\"10\"\n\t\t\t\"timeupdated\"\t\t\"" +
         std::to_string(timeUpdated) + "\"\n\t\t\t\"manifest\"\t\t\"1\"\n\t\t}\n";
}
// A details entry: latest becomes latest_timeupdated, the newest version Steam knew, and a 0
// there, as for 1005 below, brings no update.
std::string Details(const std::string& id, long long timeUpdated, long long latest) {
  return "\t\t\"" + id + "\"\n\t\t{\n\t\t\t\"manifest\"\t\t\"1\"\n\t\t\t\"timeupdated\"\t\t\"" +
         std::to_string(timeUpdated) +
         "\"\n\t\t\t\"timetouched\"\t\t\"5\"\n\t\t\t\"subscribedby\"\t\t\"7\"\n\t\t\t\"latest_"
         "timeupdated\"\t\t\"" +
         std::to_string(latest) + "\"\n\t\t\t\"latest_manifest\"\t\t\"2\"\n\t\t}\n";
}

class RemovedAndUpdatedTest : public WorkshopTest {
 protected:
  RemovedAndUpdatedTest() {
    // The folder box names the content folder, not the workshop root where AddMods makes its own
    // folders.
    window.SetText(Control::PagePrefixBox, steam.PagePrefix());
    window.SetText(Control::WorkshopFolderBox,
                   text::JoinPath(workshop.text(), testing::Native("steamapps/workshop/content/255710")));
    workspace.steam.webApi = steam.WebApi();
  }
  void MakeFolders(const std::vector<std::string>& ids) {
    for (const auto& id : ids) workshop.MakeDir("steamapps/workshop/content/255710/" + id);
  }

  SimulatedSteam steam{[this] { return window.clockMs; }};
};

TEST_F(RemovedAndUpdatedTest, ReportsEachKindWithItsRowsMarksTheGoneAndSelectsThem) {
  for (const char* id : {"1001", "1002", "1003", "1005", "1006"})
    steam.AddItem({id, 1, "T", "", "", "", 200});
  // Only 1004 gets 9 where the others have 1, and it is the one reported gone.
  steam.AddItem({"1004", 9});
  AddMods({{"1001"}, {"1002"}, {"1003"}, {"1004"}, {"1005"}, {"1006"}, {"mods backup"}});
  MakeFolders({"1001", "1002", "1003", "1004", "1005", "1006", "mods backup"});
  // Traced: 1001 matches in every time. 1002 has no details, so the API's 200 beats the 100 on
  // disk. 1003's API time equals its disk time, but latest 300 is newer. 1005's latest of 0
  // changes nothing. 1006 and mods backup are absent from the installed block.
  workshop.WriteFile("steamapps/workshop/appworkshop_255710.acf",
                     Acf(Installed("1001", 200) + Installed("1002", 100) + Installed("1003", 200) +
                             Installed("1004", 100) + Installed("1005", 200),
                         Details("1001", 200, 200) + Details("1003", 200, 300) + Details("1005", 200, 0)));
  list.SelectRow(4);  // an earlier search's selection

  CheckRemovedAndUpdated(workspace);

  // Every record whose id is a number is asked about, in one request; the Workshop's host hears nothing.
  ASSERT_EQ(steam.ApiRequests().size(), 1u);
  // Six, not seven: mods backup is no item id.
  EXPECT_TRUE(steam.ApiRequests()[0].body.starts_with("itemcount=6&"));
  EXPECT_TRUE(steam.CommunityRequests().empty());
  EXPECT_THAT(
      window.logEntries,
      ElementsAre(Gbk("\r\n\r\n检查失效和更新完成"
                      "\r\n创意工坊上已不可用（已删除、隐藏或被封禁，已标记为失效）：1个，行号：4"
                      "\r\n创意工坊上有更新，本地不是最新版本：2个，行号：2，3"
                      "\r\n在文件夹中但不在订阅记录中（可能已退订，Steam可能会删除）：2个，行号：6，7")));
  EXPECT_EQ(Field(4, index::kInvalid), Gbk("真"));
  // Row index 3 is record 4, and column 5 is where AddRow puts the invalid flag.
  EXPECT_EQ(list.CellText(3, 5), Gbk("真"));
  // Record 2 has an update but is still available, so it stays unmarked.
  EXPECT_EQ(Field(2, index::kInvalid), Gbk("假"));
  // Zero-based indices of the reported rows 2 to 4, 6 and 7; the earlier selection at index 4,
  // record 5, is not kept.
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{1, 2, 3, 5, 6}));
  EXPECT_EQ(window.focus, Control::ModListView);
}

TEST_F(RemovedAndUpdatedTest, WithoutTheSubscriptionRecordOnlyWhatTheApiTellsIsChecked) {
  steam.AddItem({"1001", 1, "T", "", "", "", 200});
  // Steam is given no 1002, and that record is already marked invalid; it is still counted as
  // gone.
  AddMods({{"1001"}, {"1002", true}});
  MakeFolders({"1001", "1002"});

  CheckRemovedAndUpdated(workspace);

  const Text acf =
      text::JoinPath(workshop.text(), testing::Native("steamapps/workshop/appworkshop_255710.acf"));
  // With no .acf the log has no update or unsubscribed lines, only the gone count and the path
  // that was looked for.
  EXPECT_THAT(window.logEntries,
              ElementsAre(Gbk("\r\n\r\n检查失效和更新完成"
                              "\r\n创意工坊上已不可用（已删除、隐藏或被封禁，已标记为失效）：1个，行号：2"
                              "\r\n没有找到Steam的订阅记录文件") +
                          acf + Gbk("，只检查了创意工坊上是否可用。")));
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{1}));
}

// A record Steam was writing, or one that is damaged, is not taken for the whole: nothing is reported as
// unsubscribed from it, and the log says it could not be read.
TEST_F(RemovedAndUpdatedTest, ARecordThatDoesNotReadWholeIsTreatedAsMissing) {
  for (const char* id : {"1001", "1002"}) steam.AddItem({id, 1, "T", "", "", "", 200});
  AddMods({{"1001"}, {"1002"}});
  MakeFolders({"1001", "1002"});
  const std::string whole = Acf(Installed("1001", 200) + Installed("1002", 200), "");
  // The cut falls just before 1002's key, so the outer blocks never close.
  workshop.WriteFile("steamapps/workshop/appworkshop_255710.acf", whole.substr(0, whole.find("\"1002\"")));

  CheckRemovedAndUpdated(workspace);

  const Text acf =
      text::JoinPath(workshop.text(), testing::Native("steamapps/workshop/appworkshop_255710.acf"));
  EXPECT_THAT(
      window.logEntries,
      ElementsAre(Gbk("\r\n\r\n检查失效和更新完成"
                      "\r\n创意工坊上已不可用（已删除、隐藏或被封禁，已标记为失效）：0个"
                      "\r\nSteam的订阅记录文件") +
                  acf + Gbk("无法完整读取（可能已损坏或正被Steam写入），只检查了创意工坊上是否可用。")));
  EXPECT_TRUE(list.SelectedRows().empty());
}

TEST(InstalledItemsTest, ReadsWhatIsInstalledAndTheNewestVersionSteamKnew) {
  const auto items = ParseInstalledItems(
      Acf(Installed("11", 100) + Installed("22", 300), Details("11", 100, 250) + Details("33", 1, 2)));
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ(items->at("11").timeUpdated, 100);
  EXPECT_EQ(items->at("11").latestTimeUpdated, 250);
  EXPECT_EQ(items->at("22").latestTimeUpdated, 0);
  // A UTF-8 mark before the first key is no part of the record.
  const auto marked = ParseInstalledItems("\xEF\xBB\xBF" + Acf(Installed("11", 100), ""));
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->size(), 1u);
  // What does not read whole is no record: part of it would make every item after the cut look unsubscribed.
  const std::string whole = Acf(Installed("11", 100) + Installed("22", 300), "");
  // Damaged forms: not keyvalues, a cut just after 22's opening brace, the outer closing brace
  // dropped, one brace too many, and a quote never closed.
  for (const std::string& damaged :
       {std::string("not keyvalues {"), whole.substr(0, whole.find("\"22\"") + 8),
        whole.substr(0, whole.size() - 3), whole + "}",
        std::string("\"AppWorkshop\" { \"a\" \"unclosed }")}) {
    EXPECT_FALSE(ParseInstalledItems(damaged)) << damaged;
  }
  // The record file lies under steamapps/workshop above the content folder, and a trailing
  // separator on the folder is accepted.
  EXPECT_EQ(InstalledItemsFile(text::FromNativePath("/s/steamapps/workshop/content/255710/")),
            std::filesystem::path("/s/steamapps/workshop/appworkshop_255710.acf"));
}

}  // namespace
}  // namespace quorvane::workshop
