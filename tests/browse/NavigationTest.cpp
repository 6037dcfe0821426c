/*
 * Tests what double-clicks and the list's right-click menu do, on BrowseFixture with a list whose
 * view shows 22 rows. GoToShownRow scrolls the list by a lead from the mod whose details were last
 * shown and moves the focus to the list. OpenModFolder opens the folder of the lowest selected
 * row. The menu actions take the row the menu was opened at and ignore the selection.
 */
#include "browse/Navigation.h"

#include "BrowseFixture.h"
#include "Platform.h"
#include "browse/Details.h"

namespace quorvane::testing {
namespace {

using browse::GoToShownRow;
using browse::kNoPreviewLabelLead;
using browse::kPictureLead;
using browse::OpenModFolder;
using window::Control;

class NavigationTest : public BrowseFixture {};

TEST_F(NavigationTest, DoubleClickOnThePreviewBringsTheShownRowToTheTop) {
  struct Case {
    const char* name;
    int rows;
    Text shownRow;  // "-": no mod was shown yet
    int lead;
    int firstBroughtIntoView;  // -1: a row that does not exist
    int topAfter;
  };
  // A view of 22 rows, starting at the top.
  MakeMods(100);
  // Where the row to bring into view lies past the end, the last row is used and the top row
  // becomes rows minus 22: with 100 rows that is 99 and 78, and with 23 rows it is 22 and 1.
  const std::vector<Case> cases = {
      {"picture, row 12", 100, "12", kPictureLead, 58, 11},
      {"label, row 12", 100, "12", kNoPreviewLabelLead, 35, 11},
      {"picture, row 60: row 106 does not exist", 100, "60", kPictureLead, -1, 38},
      {"label, row 60", 100, "60", kNoPreviewLabelLead, 83, 59},
      {"picture, row 90: the end of the list", 100, "90", kPictureLead, 99, 78},
      {"after a jump beyond the list", 100, "150", kPictureLead, 99, 78},
      {"nothing shown yet, more than 23 rows", 100, "-", kPictureLead, 46, 25},
      {"nothing shown yet, 23 rows", 23, "-", kPictureLead, 22, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.DeleteAllRows();
    list.Fill(c.rows);
    // Resets the caption that ShowModDetails writes, so the "-" cases start as if no mod had been
    // shown.
    window.texts[Control::PreviewGroup] = text::Gbk("预览图");
    if (c.shownRow != "-") browse::ShowModDetails(workspace, c.shownRow, "");
    // Selecting a row and focusing the jump box let the checks below prove that the scroll keeps
    // the selection and moves the focus.
    list.SelectRow(4);
    list.ensureVisibleCalls.clear();
    window.focus = Control::JumpBox;
    const Text captionBefore = Caption();
    const size_t clipboardWritesBefore = window.clipboardWrites.size();

    GoToShownRow(workspace, c.lead);

    EXPECT_EQ(window.focus, Control::ModListView);
    EXPECT_EQ(list.topRow, c.topAfter);
    if (c.firstBroughtIntoView >= 0) {
      ASSERT_FALSE(list.ensureVisibleCalls.empty());
      EXPECT_EQ(list.ensureVisibleCalls.front(), c.firstBroughtIntoView);
    }
    EXPECT_EQ(list.SelectedRows(), std::vector<int>{4}) << "the selection stays";
    EXPECT_EQ(Caption(), captionBefore);
    EXPECT_EQ(window.clipboardWrites.size(), clipboardWritesBefore);
  }
}

TEST_F(NavigationTest, DoubleClickOnTheListOpensTheFolderOfTheLowestSelectedRow) {
  MakeMods(10);
  // Nothing is selected on the first call, so the empty id leaves just the Workshop folder with a
  // trailing separator. Then rows 6 and 2 are selected, and the lowest, 2, gives id 103; after
  // that the edited folder box is used at once.
  OpenModFolder(workspace);
  list.SelectRow(6);
  list.SelectRow(2);
  OpenModFolder(workspace);
  window.texts[Control::WorkshopFolderBox] = text::Gbk("/其他/ws");
  OpenModFolder(workspace);

  const Text ws = WorkshopFolder();
  EXPECT_EQ(window.openedFolders, (std::vector<Text>{ws + Native("/"), ws + Native("/103"),
                                                     text::Gbk("/其他/ws") + Native("/103")}));
}

// The right-click menu's items act on the row it was opened at, whatever is selected; without a row, on
// nothing.
TEST_F(NavigationTest, TheMenuItemsActOnTheRowTheMenuWasOpenedAt) {
  MakeMods(10);
  list.SelectRow(6);
  window.texts[Control::PagePrefixBox] = "https://steamcommunity.com/sharedfiles/filedetails/?id=";
  // Only row 4 (id 105) acts: -1 means no row, and 10 lies past the rows 0 to 9. Selected row 6 is
  // ignored throughout.
  for (int row : {4, -1, 10}) {
    browse::OpenWorkshopPage(workspace, row);
    browse::OpenModFolderOf(workspace, row);
    browse::CopyItemId(workspace, row);
  }
  // With the page prefix empty, the address falls back to index::kDefaultPagePrefix, here for row
  // 0 with id 101.
  window.texts[Control::PagePrefixBox] = "";
  browse::OpenWorkshopPage(workspace, 0);

  EXPECT_EQ(window.openedAddresses,
            (std::vector<Text>{"https://steamcommunity.com/sharedfiles/filedetails/?id=105",
                               std::string(index::kDefaultPagePrefix) + "101"}));
  EXPECT_EQ(window.openedFolders, (std::vector<Text>{WorkshopFolder() + Native("/105")}));
  EXPECT_EQ(window.clipboardWrites, (std::vector<Text>{"105"}));
}

}  // namespace
}  // namespace quorvane::testing
