/*
 * Checks StartUp, which reads CSLinfo.txt and the index file CSLmod.edb in a temporary program
 * folder, fills the folder and prefix boxes of a fake window, and loads every record into a fake
 * list. When a file is missing or the index cannot be read, one message names the cause, the
 * process-ending callback runs once, and the default box texts stay shown. A workshop folder that
 * does not exist is replaced for the run by one found through the Steam places the fixture
 * supplies, and CSLinfo.txt is left unchanged. BrowseWorkshopFolder is checked for both a choice
 * and a cancel.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "EmptyIndexFile.h"
#include "FakeModList.h"
#include "FakeWindow.h"
#include "TempDir.h"
#include "app/StartUp.h"
#include "index/ModIndex.h"

namespace quorvane::app {
namespace {

using testing::FakeModList;
using testing::FakeWindow;
using testing::TempDir;
using text::Gbk;
using text::Text;
using window::Control;

class StartUpTest : public ::testing::Test {
 protected:
  Text TablePath() const { return text::JoinPath(dir.text(), "CSLmod.edb"); }
  void MakeTable() { ASSERT_TRUE(index::CreateEmptyIndexFile(dir.path().string() + "/CSLmod.edb")); }
  void MakeSettings(const std::string& bytes = "W:\\workshop\r\nhttp://pages/?id=") {
    dir.WriteFile("CSLinfo.txt", bytes);
  }
  // The first callback counts the requests to end the process. The second returns steamPlaces when
  // called, so a test may change it between runs.
  bool Run() {
    return StartUp(
        workspace, dir.text(), [this] { ++processEnds; }, [this] { return steamPlaces; });
  }

  TempDir dir;
  index::ModIndex table;
  FakeModList list;
  FakeWindow window;
  // Declared after table, list and window, so it is built from them once they exist.
  index::Workspace workspace{table, list, window, {}};
  int processEnds = 0;
  std::vector<index::SteamPlace> steamPlaces;  // none: this machine's Steam is never looked at
};

// The label is set visible beforehand, so the test proves that StartUp hides it.
TEST_F(StartUpTest, FillsTheBoxesFromTheSettingsAndHidesTheNoPreviewLabel) {
  MakeTable();
  MakeSettings();
  window.visible[Control::NoPreviewLabel] = true;
  EXPECT_TRUE(Run());
  EXPECT_EQ(window.GetText(Control::WorkshopFolderBox), "W:\\workshop");
  EXPECT_EQ(window.GetText(Control::PagePrefixBox), "http://pages/?id=");
  EXPECT_FALSE(window.IsVisible(Control::NoPreviewLabel));
  EXPECT_EQ(workspace.programDir, dir.text());
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(processEnds, 0);
  EXPECT_EQ(list.RowCount(), 0);
}

// An empty settings file is no error: both lines read as empty and replace the box texts.
TEST_F(StartUpTest, EmptySettingsLinesReplaceTheDefaults) {
  MakeTable();
  MakeSettings("");
  EXPECT_TRUE(Run());
  EXPECT_EQ(window.GetText(Control::WorkshopFolderBox), "");
  EXPECT_EQ(window.GetText(Control::PagePrefixBox), "");
}

// A new player's settings name a folder that is not there: the game's Workshop folder found in Steam's
// libraries takes its place in the box for this run, and the log says where it came from; CSLinfo.txt is
// never written. A folder that exists is used as it is.
TEST_F(StartUpTest, AWorkshopFolderThatIsNotThereIsLookedForInSteamsLibraries) {
  // Two libraries are laid out: one under "steam" and one under "lib", which libraryfolders.vdf
  // lists with the app. The expected log reports the "lib" folder as found and the "steam" one as
  // another library's folder.
  MakeTable();
  dir.MakeDir("steam/steamapps/workshop/content/255710/1");
  dir.MakeDir("lib/steamapps/workshop/content/255710");
  dir.WriteFile("steam/steamapps/libraryfolders.vdf", "\"libraryfolders\" { \"1\" { \"path\" \"" +
                                                          text::NativeToUtf8(dir.path() / "lib") +
                                                          "\" \"apps\" { \"255710\" \"1\" } } }");
  // The temporary folder itself exists, so it is kept as it is and nothing is logged.
  const Text existing = dir.text();
  const Text found = text::FromNativePath(dir.path() / "lib/steamapps/workshop/content/255710");
  const Text other = text::FromNativePath(dir.path() / "steam/steamapps/workshop/content/255710");
  const Text missing = Gbk("F:\\Steam\\SteamApps\\workshop\\content\\255710");
  const struct {
    const char* what;
    Text line1;
    bool steam;
    Text box;
    std::vector<Text> log;
  } cases[] = {
      {"a folder that exists is kept", existing, true, existing, {}},
      {"found",
       missing,
       true,
       found,
       {Gbk("\r\n\r\nCSLinfo.txt第一行的文件夹") + missing +
        Gbk("不存在，已自动找到Cities: Skylines的创意工坊MOD文件夹：") + found +
        Gbk("（Steam的位置来自steam），本次就用它。CSLinfo."
            "txt没有改动；要一直用这个文件夹，请把它写在CSLinfo.txt的第一行"
            "。\r\n其他Steam库中也有创意工坊MOD文件夹：") +
        other}},
      {"an empty line, and no Steam",
       "",
       false,
       "",
       {Gbk("\r\n\r\nCSLinfo.txt的第一行是空的，也没有在本机找到Steam的Cities: "
            "Skylines创意工坊MOD文件夹。请点击“打开”选择它"
            "（通常是Steam库中的steamapps\\workshop\\content\\255710），或把它写在CSLinfo.txt的第一行。")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is rewritten for each case and its bytes compared after Run, so any write by
    // StartUp would fail the case. The log is cleared first so each case is compared alone.
    MakeSettings(c.line1 + "\r\nhttp://pages/?id=");
    const std::string before = dir.ReadFile("CSLinfo.txt");
    // The second member of a SteamPlace is the label that the log quotes as where Steam's location
    // came from.
    steamPlaces = c.steam ? std::vector<index::SteamPlace>{{dir.path() / "steam", "steam"}}
                          : std::vector<index::SteamPlace>{};
    window.logEntries.clear();
    EXPECT_TRUE(Run());
    EXPECT_EQ(window.GetText(Control::WorkshopFolderBox), c.box);
    EXPECT_EQ(window.logEntries, c.log);
    EXPECT_EQ(dir.ReadFile("CSLinfo.txt"), before);
  }
}

struct MissingCase {
  const char* name;
  bool table;
  bool settings;
  const char* message;
};

class StartUpMissingTest : public StartUpTest, public ::testing::WithParamInterface<MissingCase> {};

// Either missing file makes StartUp return false, show a single message, end the process once and
// leave the default box texts.
TEST_P(StartUpMissingTest, ShowsTheFirstMissingFileAndEndsTheProcessWithTheDefaultsShown) {
  if (GetParam().table) MakeTable();
  if (GetParam().settings) MakeSettings();
  EXPECT_FALSE(Run());
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0], Gbk(GetParam().message));
  EXPECT_EQ(processEnds, 1);
  EXPECT_EQ(window.GetText(Control::WorkshopFolderBox), std::string(index::kDefaultWorkshopFolder));
  EXPECT_EQ(window.GetText(Control::PagePrefixBox), std::string(index::kDefaultPagePrefix));
  EXPECT_FALSE(window.IsVisible(Control::NoPreviewLabel));
  EXPECT_EQ(list.RowCount(), 0);
}

// In "Both", the table is checked first, so only its message is shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpMissingTest,
    ::testing::Values(MissingCase{"Table", false, true, "CSLmod.edb文件不存在，现在将退出！"},
                      MissingCase{"Settings", true, false, "CSLinfo.txt文件不存在，现在将退出！"},
                      MissingCase{"Both", false, false, "CSLmod.edb文件不存在，现在将退出！"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder under the settings file's name counts as present and reads as empty, so the run goes
// on.
TEST_F(StartUpTest, AFolderNamedLikeTheSettingsFileCountsAsThereAndReadsEmpty) {
  MakeTable();
  dir.MakeDir("CSLinfo.txt");
  EXPECT_TRUE(Run());
  EXPECT_EQ(window.GetText(Control::WorkshopFolderBox), "");
  EXPECT_EQ(processEnds, 0);
}

// The writer is closed before Run, and afterwards the shared table is closed too.
// kFirstDescription + 7 lands in column 13, and kInvalid shows in column 5, where only row 1
// (serial 2) holds the true value. No author is written, so column 3 stays empty.
TEST_F(StartUpTest, LoadsEveryRecordIntoTheList) {
  MakeTable();
  MakeSettings();
  {
    index::ModIndex writer;
    ASSERT_EQ(writer.Open(TablePath()), index::OpenResult::kOpened);
    for (int serial = 1; serial <= 3; ++serial) {
      ASSERT_TRUE(writer.AddRecord(serial, "10" + std::to_string(serial)));
      writer.WriteField(index::kName, Gbk("名称") + std::to_string(serial));
      writer.WriteField(index::kInvalid, serial == 2);
      writer.WriteField(index::kFirstDescription + 7, Text("last piece"));
    }
    writer.CloseAll();
  }
  EXPECT_TRUE(Run());
  ASSERT_EQ(list.RowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(list.CellText(row, 0), std::to_string(row + 1));
    EXPECT_EQ(list.CellText(row, 1), "10" + std::to_string(row + 1));
    EXPECT_EQ(list.CellText(row, 2), Gbk("名称") + std::to_string(row + 1));
    EXPECT_EQ(list.CellText(row, 3), "");
    EXPECT_EQ(list.CellText(row, 5), Gbk(row == 1 ? "真" : "假"));
    EXPECT_EQ(list.CellText(row, 13), "last piece");
    EXPECT_EQ(list.Check(row), 0);
  }
  EXPECT_EQ(list.SelectedCount(), 0);
  EXPECT_FALSE(table.IsOpen());
}

// One file is plain text; the other starts with the SQLite header and is built with an explicit
// length of 44 so its NUL is kept. Both are refused with the full path in the message, and the
// file bytes must stay the same.
TEST_F(StartUpTest, RefusesATableFileThatIsNotAnIndexAndLeavesItUntouched) {
  MakeSettings();
  for (const std::string& content : {std::string("not a database at all"),
                                     std::string("SQLite format 3\0garbage that is no database", 44)}) {
    dir.WriteFile("CSLmod.edb", content);
    window.messages.clear();
    processEnds = 0;
    EXPECT_FALSE(Run());
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_NE(window.messages[0].find(TablePath()), std::string::npos);
    EXPECT_EQ(window.messages[0],
              Gbk("索引文件 ") + TablePath() + Gbk(" 无法作为索引读取（不是数据表文件），现在将退出！"));
    EXPECT_EQ(processEnds, 1);
    EXPECT_EQ(dir.ReadFile("CSLmod.edb"), content);
    EXPECT_EQ(list.RowCount(), 0);
  }
}

// The copy must match the test data byte for byte, and no "-wal" file may appear beside it, so the
// refused open wrote nothing.
TEST_F(StartUpTest, RefusesATableWithDamagedPagesNamingTheReasonInChinese) {
  MakeSettings();
  const std::filesystem::path damaged =
      std::filesystem::path(QUORVANE_SOURCE_DIR) / "tests" / "data" / "damaged-table.edb";
  std::filesystem::copy_file(damaged, dir.path() / "CSLmod.edb");

  EXPECT_FALSE(Run());

  EXPECT_THAT(window.messages,
              ::testing::ElementsAre(Gbk("索引文件 ") + TablePath() +
                                     Gbk(" 无法作为索引读取（索引表已损坏），现在将退出！")));
  EXPECT_EQ(processEnds, 1);
  EXPECT_EQ(list.RowCount(), 0);
  std::ifstream original(damaged, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(dir.ReadFile("CSLmod.edb") == bytes);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "CSLmod.edb-wal"));
}

// Each call to AnswerPickFolder queues one answer, so the second browse finds none, counts as
// cancelled and keeps the box text. Both calls record the picker's title.
TEST_F(StartUpTest, BrowseWorkshopFolderTakesTheChosenFolderAndKeepsTheOldOneOnCancel) {
  window.SetText(Control::WorkshopFolderBox, "old");
  window.AnswerPickFolder("/chosen/folder");
  BrowseWorkshopFolder(workspace);
  EXPECT_EQ(window.GetText(Control::WorkshopFolderBox), "/chosen/folder");
  BrowseWorkshopFolder(workspace);  // no answer queued: cancelled
  EXPECT_EQ(window.GetText(Control::WorkshopFolderBox), "/chosen/folder");
  ASSERT_EQ(window.folderPickerTitles.size(), 2u);
  EXPECT_EQ(window.folderPickerTitles[0], Gbk("浏览创意工坊下载MOD所在的文件夹"));
}

}  // namespace
}  // namespace quorvane::app
