#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "FakeModList.h"
#include "FakeWindow.h"
#include "Platform.h"
#include "TempDir.h"
#include "copy/CopyMods.h"
#include "text/Encoding.h"
#include "text/Text.h"

namespace quorvane::copy {
namespace {

namespace fs = std::filesystem;
using testing::FakeModList;
using testing::FakeWindow;
using testing::Native;
using testing::TempDir;
using text::Gbk;
using text::JoinPath;
using text::Text;
using window::Control;

const Text kDone = Gbk("\r\n\r\n复制完成");

class CopyModsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.MakeDir("ws");
    root.MakeDir("dest");
    window.texts[Control::WorkshopFolderBox] = workshop;
  }

  // Check-marks the row of serial (rows are added up to it) and gives it the id.
  void CheckMod(int serial, const Text& id) {
    while (list.RowCount() < serial) list.AddRow({Text(std::to_string(list.RowCount() + 1)), "none"});
    list.SetCellText(serial - 1, 1, id);
    list.SetCheck(serial - 1, 1);
  }

  void Copy(const Text& destination) {
    window.AnswerPickFolder(destination);
    CopyCheckedMods(list, window);
  }

  // Every path below the destination, folders with a trailing "/".
  std::set<std::string> DestinationTree() const {
    std::set<std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root.path() / "dest")) {
      // Names that are no Unicode stay readable (their bad parts as U+FFFD) and separators are '/'.
      std::string relative = text::NativeToUtf8(fs::relative(entry.path(), root.path() / "dest"));
      std::replace(relative.begin(), relative.end(), '\\', '/');
      tree.insert(entry.is_directory() ? relative + "/" : relative);
    }
    return tree;
  }

  std::vector<Text> ProgressLinesAfter(const Text& prefix) const {
    std::vector<Text> lines;
    for (const Text& line : window.progressLines) {
      if (line.starts_with(prefix)) lines.push_back(line.substr(prefix.size()));
    }
    return lines;
  }

  TempDir root;
  const Text workshop = JoinPath(root.text(), "ws");
  const Text destination = JoinPath(root.text(), "dest");
  FakeWindow window;
  FakeModList list;
};

TEST_F(CopyModsTest, CopiesTheCheckedModsWholeAfterTheQuestion) {
  root.WriteFile("ws/111/a.txt", "alpha");
  root.WriteFile("ws/111/.hidden", "h");
  root.WriteFile("ws/111/sub/deep.txt", "deep");
  root.WriteFile("ws/111/read-only.txt", "ro");
  fs::permissions(root.path() / "ws/111/read-only.txt", fs::perms::owner_read);
  root.WriteFile("ws/222/x.bin", std::string("\0\1\2", 3));
  root.WriteFile("ws/333/unchecked.txt", "no");
  CheckMod(4, "111");
  CheckMod(9, "222");
  list.AddRow({"10", "333"});

  Copy(destination);

  EXPECT_EQ(window.folderPickerTitles, std::vector<Text>{Gbk("选择要复制到的文件夹")});
  EXPECT_EQ(window.questions, std::vector<Text>{Gbk("已选择2个MOD，复制到") + destination +
                                                Gbk("下，将覆盖原有文件，是否继续？")});
  EXPECT_EQ(window.logEntries,
            (std::vector<Text>{Gbk("\r\n\r\n当前共选择MOD个数：2"), Gbk("\r\n序号分别是：4，9"), kDone}));
  EXPECT_EQ(DestinationTree(),
            (std::set<std::string>{"111/", "111/a.txt", "111/.hidden", "111/sub/", "111/sub/deep.txt",
                                   "111/read-only.txt", "222/", "222/x.bin"}));
  EXPECT_EQ(root.ReadFile("dest/111/sub/deep.txt"), "deep");
  EXPECT_EQ(root.ReadFile("dest/111/read-only.txt"), "ro");
  EXPECT_EQ(root.ReadFile("dest/222/x.bin"), std::string("\0\1\2", 3));
  // The box shows the copy's progress even though the progress check box is clear.
  EXPECT_EQ(window.progressBoxVisibleAt, std::vector<bool>(window.progressLines.size(), true));
  EXPECT_EQ(window.progressLines.back(), Gbk("复制完成"));
  EXPECT_EQ(window.pumps, std::vector<int>{1000});
  EXPECT_FALSE(window.visible[Control::ProgressBox]);
  EXPECT_EQ(list.CheckedRows(), (std::vector<int>{3, 8}));
}

TEST_F(CopyModsTest, CreatesTheFoldersBreadthFirstEmptyOnesToo) {
  root.WriteFile("ws/111/a/b/c/file.txt", "in c");
  root.MakeDir("ws/111/x/y");
  CheckMod(1, "111");

  Copy(destination);

  const std::vector<Text> created = ProgressLinesAfter(Gbk("正在创建文件夹："));
  ASSERT_EQ(created.size(), 6u);
  EXPECT_EQ(created[0], "111");
  EXPECT_EQ(std::set<Text>(created.begin() + 1, created.begin() + 3),
            (std::set<Text>{Native("111/a"), Native("111/x")}));
  EXPECT_EQ(std::set<Text>(created.begin() + 3, created.begin() + 5),
            (std::set<Text>{Native("111/a/b"), Native("111/x/y")}));
  EXPECT_EQ(created[5], Native("111/a/b/c"));
  EXPECT_EQ(ProgressLinesAfter(Gbk("正在复制文件：")), std::vector<Text>{"file.txt"});
  EXPECT_EQ(root.ReadFile("dest/111/a/b/c/file.txt"), "in c");
  EXPECT_TRUE(fs::is_directory(root.path() / "dest/111/x/y"));
}

// A drive root comes back from the picker with its separator: the paths built below it get no second one.
TEST_F(CopyModsTest, ADestinationEndingInASeparatorGetsNoSecondOne) {
  root.WriteFile("ws/111/top.txt", "t");
  root.WriteFile("ws/111/sub/f.txt", "f");
  root.WriteFile("dest/111/sub", "a file where the folder goes");
  CheckMod(1, "111");

  Copy(destination + Native("/"));

  EXPECT_EQ(window.questions.at(0),
            Gbk("已选择1个MOD，复制到") + destination + Native("/") + Gbk("下，将覆盖原有文件，是否继续？"));
  EXPECT_EQ(root.ReadFile("dest/111/top.txt"), "t");
  EXPECT_EQ(window.logEntries.back(), kDone + Gbk("\r\n复制失败2项：\r\n无法创建文件夹：") + destination +
                                          Native("/111/sub") + Gbk("\r\n无法复制文件：") + destination +
                                          Native("/111/sub/f.txt"));
}

// The relative path is what lies below the Workshop folder; a folder path that repeats the Workshop
// folder's own path keeps it.
TEST_F(CopyModsTest, AFolderNameRepeatingTheWorkshopPathIsKept) {
  const std::string repeated = "111/" + fs::path(workshop).relative_path().generic_string() + "/z";
  root.WriteFile("ws/" + repeated + "/f.txt", "deep");
  CheckMod(1, "111");

  Copy(destination);

  EXPECT_EQ(root.ReadFile("dest/" + repeated + "/f.txt"), "deep");
  EXPECT_EQ(window.logEntries.back(), kDone);
}

TEST_F(CopyModsTest, ALinkBackUpTheTreeIsNotWalked) {
  QUORVANE_SKIP_WITHOUT_LINKS(root.path());
  root.WriteFile("ws/111/a/b/f.txt", "f");
  fs::create_directory_symlink(root.path() / "ws/111/a", root.path() / "ws/111/a/b/loop");
  CheckMod(1, "111");

  Copy(destination);

  EXPECT_EQ(DestinationTree(), (std::set<std::string>{"111/", "111/a/", "111/a/b/", "111/a/b/f.txt"}));
  EXPECT_EQ(window.logEntries.back(), kDone + Gbk("\r\n复制失败1项：\r\n文件夹是链接，未跟随复制：") +
                                          JoinPath(workshop, Native("111/a/b/loop")));
}

// A link below a mod may lead anywhere: it is named and passed over, and the folder it names is copied
// where it stands.
TEST_F(CopyModsTest, LinksBelowAModAreReportedNotFollowed) {
  QUORVANE_SKIP_WITHOUT_LINKS(root.path());
  root.WriteFile("ws/111/real/f.txt", "f");
  root.WriteFile("outside/secret.txt", "s");
  fs::create_directory_symlink(root.path() / "ws/111/real", root.path() / "ws/111/link");
  fs::create_directory_symlink(root.path() / "outside", root.path() / "ws/111/zlink");
  CheckMod(1, "111");

  Copy(destination);

  EXPECT_EQ(DestinationTree(), (std::set<std::string>{"111/", "111/real/", "111/real/f.txt"}));
  const Text& log = window.logEntries.back();
  EXPECT_TRUE(log.starts_with(kDone + Gbk("\r\n复制失败2项："))) << log;
  for (const char* link : {"111/link", "111/zlink"}) {
    EXPECT_NE(log.find(Gbk("\r\n文件夹是链接，未跟随复制：") + JoinPath(workshop, Native(link))), Text::npos)
        << link;
  }
}

// A link at the destination (here to a folder of the very mod copied) is never written through: the copy
// would overwrite the mod's own files with each other.
TEST_F(CopyModsTest, ALinkAtTheDestinationIsPassedOverAndTheModIsUntouched) {
  QUORVANE_SKIP_WITHOUT_LINKS(root.path());
  root.WriteFile("ws/111/a.txt", "top");
  root.WriteFile("ws/111/sub/a.txt", "inner");
  root.WriteFile("ws/222/sub/b.txt", "b");
  root.WriteFile("elsewhere/b.txt", "kept");
  fs::create_directory_symlink(root.path() / "ws/111/sub", root.path() / "dest/111");
  fs::create_directories(root.path() / "dest/222");
  fs::create_directory_symlink(root.path() / "elsewhere", root.path() / "dest/222/sub");
  CheckMod(1, "111");
  CheckMod(2, "222");

  Copy(destination);

  EXPECT_EQ(root.ReadFile("ws/111/sub/a.txt"), "inner");
  EXPECT_FALSE(root.Exists("ws/111/sub/sub"));
  EXPECT_EQ(root.ReadFile("elsewhere/b.txt"), "kept");
  EXPECT_FALSE(root.Exists("elsewhere/sub"));
  EXPECT_EQ(window.logEntries.back(), kDone + Gbk("\r\n复制失败2项：\r\n目标位置是链接，未写入：") +
                                          JoinPath(destination, "111") + Gbk("\r\n目标位置是链接，未写入：") +
                                          JoinPath(destination, Native("222/sub")));
}

// A tree deeper than MAX_PATH allows, and targets whose temporary names pass it, arrive whole on Windows too.
TEST_F(CopyModsTest, ATreePastTheWindowsPathLimitIsCopiedWhole) {
  std::string deep = "ws/111";
  while ((root.path() / "dest" / deep).native().size() < 300) deep += "/" + std::string(40, 'd');
  root.WriteFile(deep + "/f.txt", "deep");
  // A target just short of the limit, whose temporary name passes it.
  std::string nearLimit(243 - std::min<size_t>(243, (root.path() / "dest/111/").native().size()), 'n');
  if (nearLimit.empty()) nearLimit = "n";
  root.WriteFile("ws/111/" + nearLimit, "near");
  CheckMod(1, "111");

  Copy(destination);

  EXPECT_EQ(window.logEntries.back(), kDone);
  EXPECT_EQ(root.ReadFile("dest/" + deep.substr(3) + "/f.txt"), "deep");
  EXPECT_EQ(root.ReadFile("dest/111/" + nearLimit), "near");
}

TEST_F(CopyModsTest, NamesAreCopiedByteForByteWhateverTheirLengthOrBytes) {
  const std::string longName(250, 'n');  // with a longer temporary name it could never be copied
#ifdef _WIN32
  // Windows names are UTF-16: what is no Unicode there is a surrogate without its pair.
  const fs::path oddFolder = std::wstring(L"sub") + wchar_t(0xD800);
  const fs::path oddFile = std::wstring(L"f") + wchar_t(0xDC00) + L".txt";
#else
  const fs::path oddFolder = std::string("sub\xFF");  // not UTF-8
  const fs::path oddFile = std::string("f\xFE.txt");
#endif
  root.WriteFile("ws/111/" + longName, "long");
  QUORVANE_SKIP_WITHOUT_ODD_NAME(root.path() / "ws/111" / oddFolder);
  std::ofstream(root.path() / "ws/111" / oddFolder / oddFile) << "odd";
  CheckMod(1, "111");

  Copy(destination);

  EXPECT_EQ(root.ReadFile("dest/111/" + longName), "long");
  EXPECT_TRUE(fs::is_regular_file(root.path() / "dest/111" / oddFolder / oddFile));
  std::ifstream copied(root.path() / "dest/111" / oddFolder / oddFile);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "odd");
  const std::string folder = text::NativeToUtf8(oddFolder);
  EXPECT_EQ(DestinationTree(), (std::set<std::string>{"111/", "111/" + longName, "111/" + folder + "/",
                                                      "111/" + folder + "/" + text::NativeToUtf8(oddFile)}));
  EXPECT_EQ(window.logEntries.back(), kDone);
}

TEST_F(CopyModsTest, AReadOnlyFileIsReportedAndKeptAndALinkAtTheTargetIsNotWrittenThrough) {
  root.WriteFile("ws/111/locked.txt", "new");
  root.WriteFile("ws/111/linked.txt", "new");
  root.WriteFile("dest/111/locked.txt", "old");
  fs::permissions(root.path() / "dest/111/locked.txt", fs::perms::owner_read | fs::perms::group_read);
  root.WriteFile("elsewhere/kept.txt", "old");
  // Where no link can be made (Windows without the right to, wine), the read-only file alone is shown.
  const bool links = testing::CanMakeLinks(root.path());
  if (links) fs::create_symlink(root.path() / "elsewhere/kept.txt", root.path() / "dest/111/linked.txt");
  CheckMod(1, "111");

  Copy(destination);

  EXPECT_EQ(root.ReadFile("dest/111/locked.txt"), "old");
  const Text readOnly = Gbk("\r\n无法复制文件：") + JoinPath(destination, Native("111/locked.txt"));
  const Text link = Gbk("\r\n目标位置是链接，未写入：") + JoinPath(destination, Native("111/linked.txt"));
  const Text& log = window.logEntries.back();
  EXPECT_TRUE(log.starts_with(kDone + (links ? Gbk("\r\n复制失败2项：") : Gbk("\r\n复制失败1项：")))) << log;
  EXPECT_NE(log.find(readOnly), Text::npos);
  EXPECT_EQ(log.find(link) != Text::npos, links);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(root.path() / "dest/111"))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"locked.txt", "linked.txt"}));
  if (links) {
    EXPECT_TRUE(fs::is_symlink(root.path() / "dest/111/linked.txt"));
    EXPECT_EQ(root.ReadFile("elsewhere/kept.txt"), "old");
  } else {
    EXPECT_EQ(root.ReadFile("dest/111/linked.txt"), "new");
  }
}

// Names like a temporary file's belong to the user: every file of the mod arrives, and a file at the
// destination that only looks like a temporary one is kept.
TEST_F(CopyModsTest, FilesNamedLikeTemporaryOnesAreCopiedAndKept) {
  std::set<std::string> expected = {"111/", "111/settings.xml", "111/settings.xml.partial"};
  for (int i = 0; i < 20; ++i) {
    const std::string name = "f" + std::to_string(i) + ".cfg";
    root.WriteFile("ws/111/" + name, "file " + name);
    root.WriteFile("ws/111/" + name + ".partial", "file " + name + ".partial");
    expected.insert({"111/" + name, "111/" + name + ".partial"});
  }
  root.WriteFile("ws/111/settings.xml", "new");
  root.WriteFile("dest/111/settings.xml.partial", "mine");
  CheckMod(1, "111");

  Copy(destination);

  EXPECT_EQ(DestinationTree(), expected);
  EXPECT_EQ(root.ReadFile("dest/111/f7.cfg.partial"), "file f7.cfg.partial");
  EXPECT_EQ(root.ReadFile("dest/111/settings.xml"), "new");
  EXPECT_EQ(root.ReadFile("dest/111/settings.xml.partial"), "mine");
  EXPECT_EQ(window.logEntries.back(), kDone);
}

// The question says the copy overwrites: a read-only file of a mod, copied twice, is replaced the second
// time, while a file the user protected at the destination is still reported and kept (above).
TEST_F(CopyModsTest, CopyingTheSameModsAgainReplacesWhatTheFirstCopyMade) {
  const fs::path source = root.path() / "ws/111/ro.txt";
  root.WriteFile("ws/111/ro.txt", "first");
  fs::permissions(source, fs::perms::owner_read | fs::perms::group_read);
  CheckMod(1, "111");
  Copy(destination);
  fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write);
  root.WriteFile("ws/111/ro.txt", "second");
  fs::permissions(source, fs::perms::owner_read | fs::perms::group_read);

  Copy(destination);

  EXPECT_EQ(root.ReadFile("dest/111/ro.txt"), "second");
  EXPECT_EQ(window.logEntries.back(), kDone);
  // Its permissions but the owner's right to write, which a later copy needs (on Windows, whose one
  // read-only flag is for everyone, the copy is writable).
#ifdef _WIN32
  EXPECT_EQ(fs::status(root.path() / "dest/111/ro.txt").permissions(), fs::perms(0666));
#else
  EXPECT_EQ(fs::status(root.path() / "dest/111/ro.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
}

TEST_F(CopyModsTest, OverwritesFilesOfTheSameNameAndLeavesOthersAlone) {
  root.WriteFile("ws/111/same.txt", "new");
  root.WriteFile("dest/111/same.txt", "old and longer");
  root.WriteFile("dest/111/only-here.txt", "mine");
  CheckMod(1, "111");

  Copy(destination);

  EXPECT_EQ(root.ReadFile("dest/111/same.txt"), "new");
  EXPECT_EQ(root.ReadFile("dest/111/only-here.txt"), "mine");
  EXPECT_EQ(DestinationTree(), (std::set<std::string>{"111/", "111/same.txt", "111/only-here.txt"}));
}

TEST_F(CopyModsTest, WithoutCheckMarksAsksAndEndsAtOnce) {
  list.AddRow({"1", "111"});
  root.WriteFile("ws/111/a.txt", "a");
  window.SetTicked(Control::ProgressCheck, true);

  Copy(destination);

  EXPECT_EQ(window.questions, std::vector<Text>{Gbk("已选择0个MOD，复制到") + destination +
                                                Gbk("下，将覆盖原有文件，是否继续？")});
  EXPECT_EQ(window.logEntries,
            (std::vector<Text>{Gbk("\r\n\r\n当前共选择MOD个数：0"), Gbk("\r\n序号分别是："), kDone}));
  EXPECT_EQ(window.progressLines, std::vector<Text>{Gbk("复制完成")});
  EXPECT_EQ(window.progressBoxVisibleAt, std::vector<bool>{false});
  EXPECT_EQ(window.pumps, std::vector<int>{1000});
  EXPECT_TRUE(DestinationTree().empty());
}

TEST_F(CopyModsTest, CancelInThePickerOrAtTheQuestionCopiesNothing) {
  root.WriteFile("ws/111/a.txt", "a");
  CheckMod(1, "111");

  Copy("");
  EXPECT_EQ(window.messages, std::vector<Text>{Gbk("未选择要复制到的文件夹，按确定键返回。")});
  EXPECT_TRUE(window.logEntries.empty());
  EXPECT_TRUE(window.questions.empty());

  window.AnswerConfirm(false);
  Copy(destination);
  EXPECT_EQ(window.questions.size(), 1u);
  EXPECT_EQ(window.logEntries,
            (std::vector<Text>{Gbk("\r\n\r\n当前共选择MOD个数：1"), Gbk("\r\n序号分别是：1")}));
  EXPECT_TRUE(DestinationTree().empty());
  EXPECT_TRUE(window.progressLines.empty());
}

// Steam removes the folders of unsubscribed mods: a copy of one is a failure, never an empty backup.
TEST_F(CopyModsTest, AVanishedModFolderIsAReportedFailureNotAnEmptyCopy) {
  root.WriteFile("ws/222/f.txt", "f");
  CheckMod(1, "111");
  CheckMod(2, "222");

  Copy(destination);

  EXPECT_EQ(DestinationTree(), (std::set<std::string>{"222/", "222/f.txt"}));
  EXPECT_EQ(window.logEntries.back(),
            kDone + Gbk("\r\n复制失败1项：\r\nMOD文件夹不存在，未复制：") + JoinPath(workshop, "111"));
}

TEST_F(CopyModsTest, FailuresAreCountedTheFirstNamedAndTheRestCopied) {
  root.WriteFile("ws/111/good.txt", "good");
  for (char n = '1'; n <= '6'; ++n) {
    root.WriteFile(std::string("ws/111/blocked") + n, "x");
    root.MakeDir(std::string("dest/111/blocked") + n);  // a folder stands where the file would go
  }
  CheckMod(1, "111");

  Copy(destination);

  EXPECT_EQ(root.ReadFile("dest/111/good.txt"), "good");
  const Text& log = window.logEntries.back();
  const Text head = kDone + Gbk("\r\n复制失败6项：");
  ASSERT_TRUE(log.starts_with(head)) << log;
  const Text named = Gbk("\r\n无法复制文件：") + JoinPath(JoinPath(destination, "111"), "blocked");
  size_t namedCount = 0;
  for (size_t at = log.find(named); at != Text::npos; at = log.find(named, at + 1)) ++namedCount;
  EXPECT_EQ(namedCount, 5u);
  EXPECT_TRUE(log.ends_with(Gbk("\r\n……")));
  // Nothing is left over from the failed copies.
  std::set<std::string> expected{"111/", "111/good.txt"};
  for (char n = '1'; n <= '6'; ++n) expected.insert(std::string("111/blocked") + n + "/");
  EXPECT_EQ(DestinationTree(), expected);
}

// An empty id would make the walk start at the Workshop folder itself and copy every mod in it.
TEST_F(CopyModsTest, ARowWithoutAnIdIsReportedNotCopied) {
  root.WriteFile("ws/333/other.txt", "x");
  CheckMod(1, "");

  Copy(destination);

  EXPECT_TRUE(DestinationTree().empty());
  EXPECT_EQ(window.logEntries.back(), kDone + Gbk("\r\n复制失败1项：\r\n编码无效，未复制：序号1"));
}

// Nothing is ever written inside the Workshop folder: into the mods copied, or into any other mod.
TEST_F(CopyModsTest, RefusesADestinationInsideTheWorkshopFolder) {
  root.WriteFile("ws/111/sub/f.txt", "f");
  root.MakeDir("ws/backup");
  struct Case {
    const char* destination;
    bool refused;
  } cases[] = {
      {"ws", true},        {"ws/111", true},     {"ws/111/sub", true}, {"ws/111/sub/not-yet", true},
      {"ws/backup", true}, {"elsewhere", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    FakeWindow fresh;
    fresh.texts[Control::WorkshopFolderBox] = workshop;
    fresh.AnswerPickFolder(JoinPath(root.text(), c.destination));
    fresh.AnswerConfirm(false);
    CheckMod(1, "111");
    CopyCheckedMods(list, fresh);
    EXPECT_EQ(fresh.messages.size(), c.refused ? 1u : 0u);
    EXPECT_EQ(fresh.questions.size(), c.refused ? 0u : 1u);
  }
  EXPECT_EQ(root.ReadFile("ws/111/sub/f.txt"), "f");
  EXPECT_FALSE(root.Exists("ws/111/sub/not-yet"));
}

TEST_F(CopyModsTest, WaitsForARunningLongOperation) {
  CheckMod(1, "111");
  window.longOperationRunning = true;

  Copy(destination);

  EXPECT_TRUE(window.folderPickerTitles.empty());
  EXPECT_EQ(window.logEntries.size(), 1u);
  EXPECT_TRUE(DestinationTree().empty());
}

TEST_F(CopyModsTest, AStoppedCopySaysSoAndLeavesOnlyWholeFiles) {
  const std::string content(100000, 'c');
  for (char n = '1'; n <= '4'; ++n) root.WriteFile(std::string("ws/111/f") + n, content);
  CheckMod(1, "111");
  CheckMod(2, "222");
  window.SetTicked(Control::ProgressCheck, true);
  window.onPump = [this](int) {
    if (window.pumps.size() == 2) window.RequestStop();  // during the pause before the first file
  };

  Copy(destination);

  EXPECT_EQ(window.logEntries.back(), kDone + Gbk("\r\n（已中止）"));
  const std::set<std::string> tree = DestinationTree();
  EXPECT_EQ(tree.size(), 2u);  // the mod folder and the one file begun before the stop
  for (const std::string& path : tree) {
    if (!path.ends_with("/")) {
      EXPECT_EQ(root.ReadFile("dest/" + path), content) << path;
    }
  }
  EXPECT_FALSE(window.visible[Control::ProgressBox]);
}

}  // namespace
}  // namespace quorvane::copy
