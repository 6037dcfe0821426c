/*
 * Tests the export of the mod list to CSV. ListAsCsv builds the text from the chosen rows and a
 * page prefix. ExportCheckedList asks the window for a save path, then writes the checked rows, or
 * every row when none is checked, and logs the count or the failure. The fixture joins a ModIndex,
 * a FakeModList and a FakeWindow into one Workspace over a temporary folder.
 */
#include "copy/ExportList.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <share.h>
#endif

#include <cstdio>
#include <fstream>
#include <iterator>

#include "EmptyIndexFile.h"
#include "FakeModList.h"
#include "FakeWindow.h"
#include "Platform.h"
#include "TempDir.h"
#include "index/ModIndex.h"
#include "text/Encoding.h"

namespace quorvane::copy {
namespace {

using testing::FakeModList;
using testing::FakeWindow;
using testing::TempDir;
using text::Gbk;
using text::Text;
using window::Control;

// The expected first line of every export, ending in CRLF, which ListAsCsv emits even with no
// rows.
const std::string kHeader =
    "\xEF\xBB\xBF\xE5\xBA\x8F\xE5\x8F\xB7,\xE7\xBC\x96\xE7\xA0\x81,\xE5\x90\x8D\xE7\xA7\xB0,"
    "\xE4\xBD\x9C\xE8\x80\x85,\xE5\xA4\xB1\xE6\x95\x88,\xE5\x9C\xB0\xE5\x9D\x80\r\n";

class ExportListTest : public ::testing::Test {
 protected:
  ExportListTest() {
    window.texts[Control::PagePrefixBox] = "https://p/?id=";
    list.AddRow({"1", "111", Gbk("道路, 桥梁"), "Ann", "", Gbk("假")});
    list.AddRow({"2", "222", "Say \"hi\"", Gbk("作者"), "", Gbk("真")});
    list.AddRow({"3", "333", "two\r\nlines", "", "", ""});
  }
  // The file at a GBK path, read as the program names it.
  static std::string ReadAt(const Text& path) {
    // Read in binary so the CRLF line ends come back unchanged for comparison.
    std::ifstream file(text::ToNativePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  void Export(const Text& path) {
    // Queues the answer before the export opens its save dialog.
    window.AnswerPickSaveFile(path);
    ExportCheckedList(workspace);
  }

  TempDir dir;
  index::ModIndex table;
  FakeModList list;
  FakeWindow window;
  // Declared last because members are built in declaration order and it refers to all those above.
  index::Workspace workspace{table, list, window, dir.text()};
};

TEST_F(ExportListTest, TheCsvReadsInExcelAndNotepad) {
  EXPECT_EQ(ListAsCsv(list, {0, 1, 2}, "https://p/?id="),
            kHeader +
                "1,111,\"\xE9\x81\x93\xE8\xB7\xAF, "
                "\xE6\xA1\xA5\xE6\xA2\x81\",Ann,\xE5\x81\x87,https://p/?id=111\r\n"
                "2,222,\"Say \"\"hi\"\"\",\xE4\xBD\x9C\xE8\x80\x85,\xE7\x9C\x9F,https://p/?id=222\r\n"
                "3,333,\"two\r\nlines\",,\xE5\x81\x87,https://p/?id=333\r\n");
  EXPECT_EQ(ListAsCsv(list, {}, "x"), kHeader);
}

TEST_F(ExportListTest, TheCheckedRowsOrEveryRowWhereNoneIs) {
  const Text path = text::JoinPath(dir.text(), Gbk("列表.csv"));
  Export(path);
  EXPECT_EQ(window.saveDialogs, std::vector<Text>{Gbk("导出选中的MOD列表|MOD列表.csv")});
  EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n已导出MOD列表：3个，文件：") + path);
  EXPECT_EQ(ReadAt(path), ListAsCsv(list, {0, 1, 2}, "https://p/?id="));

  // Rows 2 and 0 are ticked, so the export holds rows 0 and 2 in list order and logs 2.
  list.SetCheck(2, 1);
  list.SetCheck(0, 1);
  Export(path);
  EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n已导出MOD列表：2个，文件：") + path);
  EXPECT_EQ(ReadAt(path), ListAsCsv(list, {0, 2}, "https://p/?id="));

  // The default prefix where the box is empty.
  window.texts[Control::PagePrefixBox] = "";
  Export(path);
  EXPECT_NE(ReadAt(path).find(std::string(index::kDefaultPagePrefix) + "111"), std::string::npos);
}

TEST_F(ExportListTest, CancelWritesNothingAndAFailedWriteLeavesTheOldFile) {
  // No answer is queued, so the dialog is cancelled and nothing is logged.
  ExportCheckedList(workspace);  // Cancel
  EXPECT_TRUE(window.logEntries.empty());

  // The folder "gone" is never created, so the write must fail.
  const Text missing = text::JoinPath(text::JoinPath(dir.text(), "gone"), "list.csv");
  Export(missing);
  EXPECT_EQ(window.logEntries.back(),
            Gbk("\r\n\r\n导出MOD列表失败：无法写入") + missing +
                Gbk("（文件夹不存在或不可写、磁盘已满，或文件被其他程序占用），原有文件没有改动。"));
#ifdef _WIN32
  // A list open in Excel is held without sharing: the old file stays whole and the log says why.
  dir.WriteFile("open.csv", "old");
  FILE* held = _wfsopen((dir.path() / "open.csv").c_str(), L"rb", _SH_DENYRW);
  ASSERT_NE(held, nullptr);
  Export(text::JoinPath(dir.text(), "open.csv"));
  std::fclose(held);
  EXPECT_EQ(dir.ReadFile("open.csv"), "old");
  EXPECT_TRUE(window.logEntries.back().starts_with(Gbk("\r\n\r\n导出MOD列表失败")));
  std::filesystem::remove(dir.path() / "open.csv");
#endif
  // A folder at the target path must stay a folder, and the single directory entry shows no
  // temporary file was left beside it.
  dir.MakeDir("folder.csv");
  Export(text::JoinPath(dir.text(), "folder.csv"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.csv"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace quorvane::copy
