/*
 * Checks ExtractPreviewAddresses. It opens each record's stored page, takes the preview address
 * from the first line that opens with the image_src marker, and writes it to the table's preview
 * field and the list's fifth column. When a page yields no address it sets the invalid flag
 * instead. Records that already hold an address or are flagged invalid get no progress line and
 * stay as they are, while a missing or empty page shows its line but leaves the record valid. The
 * closing log counts the pages opened, not the addresses found.
 */
#include "workshop/PreviewAddress.h"

#include <gmock/gmock.h>

#include "WorkshopFixture.h"
#include "WorkshopPages.h"

namespace quorvane::workshop {
namespace {

using ::testing::ElementsAre;

// A preview line must start with this text, and the address follows it directly with nothing
// between.
constexpr const char* kMarker = R"(<link rel="image_src" href=")";
// Exactly 20 bytes after the address.
constexpr const char* kLineEnd = R"("><!-- preview -->  )";

class PreviewAddressTest : public WorkshopTest {
 protected:
  // Expected progress text for one record: serial is its 1-based number in the table and id its
  // folder name, both inserted as given.
  Text Line(const char* serial, const char* id) const {
    return Gbk("正在获取预览图地址，序号：") + serial + Gbk("，目录名：") + id;
  }
};

TEST_F(PreviewAddressTest, TakesTheAddressFromTheLineThatOpensWithTheMarker) {
  // Keeps the tail at exactly 20 bytes, so the first case really has the layout that the comment
  // on kLineEnd describes.
  static_assert(std::char_traits<char>::length(kLineEnd) == 20);
  struct Case {
    const char* what;
    std::string page;
    Text address;
    bool invalid;
  };
  const std::string address = "https://images.example/ugc/1/ABC/";
  // Each case is one record's stored page. The upper-case case shows that the marker is matched
  // without regard to case and that a CRLF ending is dropped along with the tail.
  const std::vector<Case> cases = {
      {"marker, address, 20 bytes", "<head>\n" + std::string(kMarker) + address + kLineEnd + "\n</head>\n",
       address, false},
      {"upper case, CRLF", "<HEAD>\r\n<LINK REL=\"IMAGE_SRC\" HREF=\"" + address + kLineEnd + "\r\n", address,
       false},
      // Indented, the line is read as today's pages write it: the address ends at its closing quote.
      {"after a space", " " + std::string(kMarker) + address + kLineEnd + "\n", address, false},
      {"after tabs, entities decoded", "\t\t" + std::string(kMarker) + address + "?a=1&amp;&amp;b=2\">\n",
       address + "?a=1&&b=2", false},
      {"a line opening with the marker wins over an earlier indented one",
       "\t" + std::string(kMarker) + "indented\">\n" + kMarker + address + kLineEnd + "\n", address, false},
      {"indented without a closing quote", "\t" + std::string(kMarker) + address + "\n", "", true},
      {"after other text", "x " + std::string(kMarker) + address + kLineEnd + "\n", "", true},
      {"today's page",
       testing::TodaysPage{"N",
                           {"A"},
                           "D",
                           "https://images.steamusercontent.com/ugc/12/" + std::string(40, 'A') +
                               "/?imw=512&amp;&amp;ima=fit&amp;impolicy=Letterbox&amp;imcolor=%23000000&amp;"
                               "letterbox=false"}
           .Html(),
       "https://images.steamusercontent.com/ugc/12/" + std::string(40, 'A') +
           "/?imw=512&&ima=fit&impolicy=Letterbox&imcolor=%23000000&letterbox=false",
       false},
      {"Steam's error page", testing::SteamErrorPage(), "", true},
      {"the first of two lines", std::string(kMarker) + "one" + kLineEnd + "\n" + kMarker + "two" + kLineEnd,
       "one", false},
      {"no preview line", "<html></html>\n", "", true},
      // What a failed fetch of an older run left: no page, so the mod stays valid and is fetched again.
      {"an empty page is passed over like a missing one", "", "", false},
  };
  std::vector<Mod> mods;
  // Record r gets id 99 + r and the page of case r - 1, so the checks below can index cases, mods
  // and records by the same i.
  for (size_t i = 0; i < cases.size(); ++i) mods.push_back({std::to_string(100 + i)});
  AddMods(mods);
  for (size_t i = 0; i < cases.size(); ++i) workshop.WriteFile(PageOf(mods[i].id), cases[i].page);

  ExtractPreviewAddresses(workspace);

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    // Table records count from 1 and list rows from 0, hence r for Field and r - 1 for CellText.
    const int r = static_cast<int>(i) + 1;
    const Text flag = Gbk(cases[i].invalid ? "真" : "假");
    EXPECT_EQ(Field(r, index::kPreviewUrl), cases[i].address);
    EXPECT_EQ(Field(r, index::kInvalid), flag);
    // List columns 4 and 5 mirror the preview field and the invalid flag of the same record.
    EXPECT_EQ(list.CellText(r - 1, 4), cases[i].address);
    EXPECT_EQ(list.CellText(r - 1, 5), flag);
  }
  // Eleven of the twelve pages are opened, the four that end flagged invalid among them; only the
  // empty page is passed over, so the count is cases.size() - 1.
  EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n获取预览图地址完成，共获取预览图地址") +
                                          std::to_string(cases.size() - 1) + Gbk("个"));
}

TEST_F(PreviewAddressTest, PassesOverFilledAndInvalidRecordsAndCountsOnlyOpenedPages) {
  AddMods({{"1", false, "", "", "https://kept/"}, {"2", true}, {"3"}, {"4"}});
  const std::string page = std::string(kMarker) + "https://new/" + kLineEnd + "\n";
  // Records 1, 2 and 3 share one page, yet only record 3 takes its address from it.
  for (const char* id : {"1", "2", "3"}) workshop.WriteFile(PageOf(id), page);
  // 4 has no page: its line is shown, then it is passed over.

  ExtractPreviewAddresses(workspace);

  EXPECT_EQ(Field(1, index::kPreviewUrl), "https://kept/");
  EXPECT_EQ(Field(2, index::kPreviewUrl), "");
  EXPECT_EQ(Field(3, index::kPreviewUrl), "https://new/");
  EXPECT_EQ(Field(4, index::kInvalid), Gbk("假"));
  // Records 1 and 2 get no progress line, while record 4 gets one even though it has no page to
  // open.
  EXPECT_THAT(window.progressLines,
              ElementsAre(Line("3", "3"), Line("4", "4"), Gbk("获取预览图地址完成，共获取预览图地址1个")));
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n获取预览图地址完成，共获取预览图地址1个")));
}

TEST_F(PreviewAddressTest, AnEmptyTableOpensNoPage) {
  ExtractPreviewAddresses(workspace);

  EXPECT_THAT(window.progressLines, ElementsAre(Gbk("获取预览图地址完成，共获取预览图地址0个")));
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n获取预览图地址完成，共获取预览图地址0个")));
}

}  // namespace
}  // namespace quorvane::workshop
