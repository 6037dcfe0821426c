/*
 * Tests ExtractModInfo, which reads each pending mod's stored workshop page. It fills the mod's
 * name, author, invalid flag and description pieces both in the index file and in the list view.
 * Pages are built with Page in the older layout or with TodaysPage in the current one, and are
 * written to disk per mod. One extraction run is then checked field by field through Stored and
 * Shown, which must agree. Further tests cover which records count as pending, line endings, an
 * author that fails to convert, owner names kept in ModIndex, and an empty table.
 */
#include "workshop/ModInfo.h"

#include <gmock/gmock.h>

#include "WorkshopFixture.h"
#include "WorkshopPages.h"

namespace quorvane::workshop {
namespace {

using ::testing::ElementsAre;

// The href holds the appid= text the older author lookup keys on; the case without it falls back
// to the visible text after the author marker.
constexpr const char* kAuthorLine =
    R"(<div class="linkAuthor"><a href="https://steamcommunity.com/id/alice/myworkshopfiles/?appid=255710">)";
// Exactly 16 bytes after the name.
constexpr const char* kAuthorEnd = "</a></div></div>";
// The description is read from the second line after this marker. A marker on the last line or the
// second-to-last line therefore leaves the description empty, and the line read loses its closing
// tag.
constexpr const char* kDescriptionMarker = R"(<div class="detailBox altFooter">)";
constexpr const char* kDescriptionOpen = R"(<div class="workshopItemDescription" id="highlightContent">)";

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A page of the usual shape; an empty part leaves its block out.
std::string Page(const std::string& author, const std::string& title, const std::string& description) {
  std::string page = "<html>\n<head>\n";
  if (!title.empty()) page += "<title>Steam Workshop :: " + title + "</title>\n";
  page += "</head>\n<body>\n";
  if (!author.empty()) page += std::string(kAuthorLine) + author + kAuthorEnd + "\n";
  // The marker line, then the inner detailBox line, then the description with its closing tag, so
  // the text sits on the second line after the marker.
  if (!description.empty()) {
    page += std::string(kDescriptionMarker) + "\n\t<div class=\"detailBox\">\n" + kDescriptionOpen +
            description + "</div>\n";
  }
  return page + "</body>\n</html>\n";
}

std::string WithCrLf(const std::string& page) {
  std::string out;
  for (char c : page) {
    // A carriage return goes before every line feed, e.g. "a\nb" becomes "a\r\nb".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct PageCase {
  const char* what;
  std::string page;
  Text name;
  Text author;
  // Expected invalid flag, which is stored and shown as the GBK word for true or false.
  bool invalid;
  std::vector<Text> pieces;  // 描述1.., the rest empty
};

class ModInfoTest : public WorkshopTest {
 protected:
  // Fields 3, 4, 6 and 7..14 of record r, as stored.
  std::vector<Text> Stored(int r) const {
    std::vector<Text> fields = {Field(r, index::kName), Field(r, index::kAuthor), Field(r, index::kInvalid)};
    for (int k = index::kFirstDescription; k < index::kFirstDescription + index::kDescriptionPieces; ++k) {
      fields.push_back(Field(r, k));
    }
    return fields;
  }
  // The same cells of row r - 1.
  std::vector<Text> Shown(int r) const {
    // Record numbers start at 1, so record r is list row r - 1. Columns 6 to 13 hold the
    // description pieces.
    std::vector<Text> cells = {list.CellText(r - 1, 2), list.CellText(r - 1, 3), list.CellText(r - 1, 5)};
    for (int c = 6; c < 14; ++c) cells.push_back(list.CellText(r - 1, c));
    return cells;
  }

  // One mod a case, its page stored, one extraction, and each case's fields on disk and in its row.
  void ExtractAndExpect(const std::vector<PageCase>& cases) {
    std::vector<Mod> mods;
    // Ids 100, 101, ... keep each case's mod distinct, and record i + 1 holds case i.
    for (size_t i = 0; i < cases.size(); ++i) mods.push_back({std::to_string(100 + i)});
    AddMods(mods);
    for (size_t i = 0; i < cases.size(); ++i) workshop.WriteFile(PageOf(mods[i].id), cases[i].page);

    ExtractModInfo(workspace);

    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      // Pieces beyond those a case lists must be empty, so the expectation is padded to the full
      // count.
      std::vector<Text> expected = {cases[i].name, cases[i].author, Gbk(cases[i].invalid ? "真" : "假")};
      for (int p = 0; p < index::kDescriptionPieces; ++p) {
        expected.push_back(p < static_cast<int>(cases[i].pieces.size()) ? cases[i].pieces[p] : Text());
      }
      const int r = static_cast<int>(i) + 1;
      EXPECT_EQ(Stored(r), expected);
      EXPECT_EQ(Shown(r), expected);
    }
  }
};

TEST_F(ModInfoTest, CutsAuthorNameAndDescriptionAsTheMarkersPlaceThem) {
  const std::string han300 = Repeat("中", 150);  // 450 bytes of UTF-8, 300 of GBK
  const Text gbk300 = Gbk(han300);
  const std::string han3000 = Repeat("中", 1500);
  const Text gbk3000 = Gbk(han3000);
  const Text oddStart = Gbk("a" + han300);  // a two-byte character split between pieces 1 and 2
  // Descriptions are cut every 256 bytes of GBK. 300 bytes give pieces of 256 and 44, while 3000
  // bytes fill all eight pieces with 2048 bytes and the last 952 are dropped. In the split case
  // the leading "a" makes byte 256 fall inside a two-byte character, and the cut still falls
  // there.
  const std::vector<PageCase> cases = {
      {"usual page",
       Page("Alice", "Road Kit", "Roads.<br>More roads."),
       "Road Kit",
       "Alice",
       false,
       {"Roads.<br>More roads."}},
      {"no author block", Page("", "Gone Mod", "Still here"), "Gone Mod", "", true, {"Still here"}},
      // Read as today's pages are, so that one author is one name in searches.
      {"entities in the name and the author",
       Page("Tim&#39;s &amp; Co", "Road &lt;Kit&gt;", "Roads"),
       "Road <Kit>",
       "Tim's & Co",
       false,
       {"Roads"}},
      {"indented title",
       "    <title>Steam Workshop :: My Mod</title>\n" + std::string(kAuthorLine) + "Bob" + kAuthorEnd + "\n",
       " :: My Mod",
       "Bob",
       false,
       {}},
      {"300 bytes after conversion",
       Page("A", "T", han300),
       "T",
       "A",
       false,
       {gbk300.substr(0, 256), gbk300.substr(256)}},
      {"split character",
       Page("A", "T", "a" + han300),
       "T",
       "A",
       false,
       {oddStart.substr(0, 256), oddStart.substr(256)}},
      {"3000 bytes",
       Page("A", "T", han3000),
       "T",
       "A",
       false,
       {gbk3000.substr(0, 256), gbk3000.substr(256, 256), gbk3000.substr(512, 256), gbk3000.substr(768, 256),
        gbk3000.substr(1024, 256), gbk3000.substr(1280, 256), gbk3000.substr(1536, 256),
        gbk3000.substr(1792, 256)}},
      {"description marker on the last line",
       std::string(kAuthorLine) + "A" + kAuthorEnd + "\n" + kDescriptionMarker,
       "",
       "A",
       false,
       {}},
      {"description marker on the second-to-last line",
       std::string(kAuthorLine) + "A" + kAuthorEnd + "\n" + kDescriptionMarker + "\nlast\n",
       "",
       "A",
       false,
       {}},
      {"invalid UTF-8 in the author",
       Page("Al\xff"
            "ce",
            "T", "D"),
       "T",
       "",
       false,
       {"D"}},
      {"an emoji outside GBK",
       Page("A", "Smile \xF0\x9F\x98\x80", "D"),
       "Smile \x94\x39\xFC\x36",
       "A",
       false,
       {"D"}},
      {"markers in another letter case",
       "<TITLE>Steam Workshop :: Loud</TITLE>\n<DIV CLASS=\"LINKAUTHOR\"><a href=\"x?APPID=255710\">Carl" +
           std::string(kAuthorEnd) + "\n",
       "Loud",
       "Carl",
       false,
       {}},
      {"zero and 26 bytes before the markers",
       std::string("\0\x1a\n", 3) + Page("Dee", "T", "D"),
       "T",
       "Dee",
       false,
       {"D"}},
      {"no appid marker: the visible text after the author marker",
       "<div class=\"linkAuthor\"> <span>Eve</span> </div>\n",
       "",
       "Eve",
       false,
       {}},
      {"no link-end marker: the line less its closing tag",
       std::string(kAuthorLine) + "A" + kAuthorEnd + "\n" + kDescriptionMarker +
           "\nskipped\nplain words</div>\n",
       "",
       "A",
       false,
       {"plain words"}},
      // What a failed fetch of an older run left: no page, so the mod stays valid and is fetched again.
      {"an empty page is passed over like a missing one", "", "", "", false, {}},
  };
  // Markers match whatever their letter case, and a NUL or 0x1A byte before the page does not stop
  // the read. When an author does not convert to GBK, the author is left empty while the mod stays
  // valid.
  ExtractAndExpect(cases);
  // The empty page is not counted, so the total is one less than the number of cases.
  EXPECT_EQ(window.logEntries.back(),
            Gbk("\r\n\r\n获取MOD信息完成，共获取文档信息") + std::to_string(cases.size() - 1) + Gbk("个"));
}

TEST_F(ModInfoTest, ReadsTodaysPagesWhereTheOlderMarkersAreAbsent) {
  using testing::SteamErrorPage;
  using testing::TodaysPage;
  const TodaysPage english{"Road Kit", {"Alice"}, "Roads.<br>More roads.", ""};
  TodaysPage crlf = english;
  crlf.lineEnd = "\r\n";
  TodaysPage chinese{"水岸步道", {"小林"}, "沿河步道。<br>护栏。", ""};
  chinese.titlePrefix = "Steam 创意工坊";
  // An older page that also holds today's blocks: the older markers decide.
  const std::string both = Page("Old Author", "Old Name", "old words") +
                           TodaysPage{"New Name", {"New Author"}, "new words", ""}.Html();
  // A page with no creator, like Steam's error page, is invalid. With two creators and no owner
  // set, the first listed is taken. With only a friend-block line, the author is the text before
  // its first <br>, with entities decoded.
  const std::vector<PageCase> cases = {
      {"today's page in English", english.Html(), "Road Kit", "Alice", false, {"Roads.<br>More roads."}},
      {"entities in name and author",
       TodaysPage{"Tom &amp; Jerry&#39;s &lt;Bus&gt; &#x4E2D;", {"A&amp;B &quot;Q&quot;"}, "D", ""}.Html(),
       Gbk("Tom & Jerry's <Bus> 中"),
       "A&B \"Q\"",
       false,
       {"D"}},
      {"two creators: the publisher",
       TodaysPage{"Duo", {"Publisher", "Helper"}, "D", ""}.Html(),
       "Duo",
       "Publisher",
       false,
       {"D"}},
      {"a Chinese page", chinese.Html(), Gbk("水岸步道"), Gbk("小林"), false, {Gbk("沿河步道。<br>护栏。")}},
      {"CRLF", crlf.Html(), "Road Kit", "Alice", false, {"Roads.<br>More roads."}},
      {"an emoji in the name",
       TodaysPage{"Smile \xF0\x9F\x98\x80", {"A"}, "D", ""}.Html(),
       "Smile \x94\x39\xFC\x36",
       "A",
       false,
       {"D"}},
      {"no creator: invalid", TodaysPage{"Alone", {}, "D", ""}.Html(), "Alone", "", true, {"D"}},
      {"Steam's error page", SteamErrorPage(), "", "", true, {}},
      {"the older page beside it",
       Page("Alice", "Road Kit", "Roads."),
       "Road Kit",
       "Alice",
       false,
       {"Roads."}},
      {"an older page holding today's blocks too", both, "Old Name", "Old Author", false, {"old words"}},
      {"the name on the friend block's own line",
       "<div class=\"friendBlockContent\">  Zed &amp; Co<br><span>Online</span>\n",
       "",
       "Zed & Co",
       false,
       {}},
  };
  ExtractAndExpect(cases);
}

// Today's pages list several creators, the owner not always first: the owner is the creator whose profile
// the page names as the item's, and its name is remembered for the batch step.
TEST_F(ModInfoTest, TodaysAuthorIsTheOwnerAndItsNameIsRemembered) {
  using testing::TodaysPage;
  TodaysPage fourBefore{"Team Work", {"Helper 1", "Helper 2", "Helper 3", "Helper 4", "The Owner"}, "D", ""};
  // owner picks, by number, the profile the page names as the item's, and SteamId64Of maps the
  // same number to that profile's id. For strayOwner, 7 lies past the only creator, so no block
  // matches.
  fourBefore.owner = 4;
  TodaysPage ownerFirst{"Solo", {"Owner First", "Helper"}, "D", ""};
  ownerFirst.owner = 0;
  // A page whose owner has no block among the creators: the first creator, and nothing remembered.
  TodaysPage strayOwner{"Stray", {"First Creator"}, "D", ""};
  strayOwner.owner = 7;
  const std::vector<PageCase> cases = {
      {"four contributors before the owner", fourBefore.Html(), "Team Work", "The Owner", false, {"D"}},
      {"the owner first", ownerFirst.Html(), "Solo", "Owner First", false, {"D"}},
      {"an owner without a block", strayOwner.Html(), "Stray", "First Creator", false, {"D"}},
  };
  ExtractAndExpect(cases);

  // A separate ModIndex opened from the table file shows that the owner names were written to the
  // file; the stray owner has no entry.
  ModIndex reader;
  ASSERT_EQ(reader.Open(workspace.TablePath()), index::OpenResult::kOpened);
  EXPECT_EQ(reader.OwnerName(TodaysPage::SteamId64Of(4)), "The Owner");
  EXPECT_EQ(reader.OwnerName(TodaysPage::SteamId64Of(0)), "Owner First");
  EXPECT_EQ(reader.OwnerName(TodaysPage::SteamId64Of(7)), std::nullopt);
}

TEST_F(ModInfoTest, CarriageReturnsBeforeLineFeedsChangeNothing) {
  const std::string page = Page("Alice", "Road Kit", "Roads.<br>More roads.");
  AddMods({{"1"}, {"2"}});
  workshop.WriteFile(PageOf("1"), page);
  workshop.WriteFile(PageOf("2"), WithCrLf(page));

  ExtractModInfo(workspace);

  // CRLF endings must yield exactly the same fields as LF endings.
  EXPECT_EQ(Stored(2), Stored(1));
  EXPECT_EQ(Field(2, index::kAuthor), "Alice");
  EXPECT_EQ(Field(2, index::kFirstDescription), "Roads.<br>More roads.");
}

TEST_F(ModInfoTest, TakesOnlyPendingRecordsAndKeepsWhatIsFilled) {
  // 11 has a name but no author, so it is pending: only its author is written, and its name and
  // description stay. 12 already has an author and 13 is already invalid, so both are skipped. 14
  // is filled, and 15 has no page and stays valid.
  AddMods({{"11", false, "Old Name", "", "", "old description"},
           {"12", false, "", "Known Author"},
           {"13", true},
           {"14"},
           {"15"}});
  for (const char* id : {"11", "12", "13", "14"}) {
    workshop.WriteFile(PageOf(id), Page("New Author", "New Name", "new description"));
  }
  // 15 has no page yet.

  ExtractModInfo(workspace);

  EXPECT_EQ(Field(1, index::kName), "Old Name");
  EXPECT_EQ(Field(1, index::kAuthor), "New Author");
  EXPECT_EQ(Field(1, index::kFirstDescription), "old description");
  EXPECT_EQ(Field(2, index::kName), "");  // its author is filled: never revisited
  EXPECT_EQ(Field(3, index::kName), "");
  EXPECT_EQ(Field(4, index::kName), "New Name");
  EXPECT_EQ(Field(5, index::kInvalid), Gbk("假"));
  auto line = [](const char* serial, const char* id) {
    // A progress line gives the record's serial and its directory name; only records whose page
    // was read get one.
    return Gbk("正在获取MOD信息，序号：") + serial + Gbk("，目录名：") + id;
  };
  EXPECT_THAT(window.progressLines,
              ElementsAre(line("1", "11"), line("4", "14"), Gbk("获取MOD信息完成，共获取文档信息2个")));
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n获取MOD信息完成，共获取文档信息2个")));
  // The run asks no questions.
  EXPECT_TRUE(window.questions.empty());
}

TEST_F(ModInfoTest, AnAuthorThatDoesNotConvertLeavesTheRecordPendingForTheNextRun) {
  AddMods({{"21"}});
  workshop.WriteFile(PageOf("21"), Page("Al\xff"
                                        "ce",
                                        "T", "D"));

  // The unconvertible author leaves the author empty, so the record stays pending. The second run
  // writes the author from the new page but keeps the name and description the first run filled,
  // and each run counts one page.
  ExtractModInfo(workspace);
  workshop.WriteFile(PageOf("21"), Page("Alice", "Other", "Other"));
  ExtractModInfo(workspace);

  EXPECT_EQ(Field(1, index::kAuthor), "Alice");
  EXPECT_EQ(Field(1, index::kName), "T");
  EXPECT_EQ(Field(1, index::kFirstDescription), "D");
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n获取MOD信息完成，共获取文档信息1个"),
                                             Gbk("\r\n\r\n获取MOD信息完成，共获取文档信息1个")));
}

TEST_F(ModInfoTest, AnEmptyTableOpensNoPage) {
  ExtractModInfo(workspace);

  EXPECT_THAT(window.progressLines, ElementsAre(Gbk("获取MOD信息完成，共获取文档信息0个")));
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n获取MOD信息完成，共获取文档信息0个")));
  // With no records, only the finish line appears, the window is pumped once and the progress box
  // ends hidden.
  EXPECT_THAT(window.pumps, ElementsAre(1000));
  EXPECT_FALSE(window.visible[Control::ProgressBox]);
}

}  // namespace
}  // namespace quorvane::workshop
