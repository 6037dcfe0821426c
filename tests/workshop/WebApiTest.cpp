#include "workshop/WebApi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvane::workshop {
namespace {

// What a reader of the details pane expects of Steam's BBCode: tags dropped, a link's text kept, list items
// and table rows on lines of their own, pictures dropped, line breaks as "<br>".
TEST(WebApiTest, BbCodeReadsAsTheDetailsPaneShowsIt) {
  struct Case {
    const char* what;
    std::string bbcode;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"plain text", "Roads and rails.", "Roads and rails."},
      {"line breaks of either system", "one\r\ntwo\nthree", "one<br>two<br>three"},
      {"a lone carriage return is dropped", "a\rb", "ab"},
      {"emphasis", "[b]bold[/b], [i]italic[/i], [u]under[/u], [strike]gone[/strike]",
       "bold, italic, under, gone"},
      {"letter case of tags", "[B]bold[/B] [URL=https://x]link[/URL]", "bold link"},
      {"headings", "[h1]Title[/h1]\nText", "Title<br>Text"},
      {"a link keeps its text", "see [url=https://steamcommunity.com/x]the guide[/url].", "see the guide."},
      {"a bare link keeps its address", "[url]https://x/y[/url]", "https://x/y"},
      {"a picture is dropped with its address", "before[img]https://x/a.png[/img]after", "beforeafter"},
      {"list items on lines of their own", "Has:[list][*]one[*]two[/list]", "Has:<br>one<br>two"},
      {"list items after line breaks get no second one", "[list]\n[*]one\n[*]two\n[/list]",
       "<br>one<br>two<br>"},
      {"ordered lists", "[olist][*]a[*]b[/olist]", "a<br>b"},
      {"quotes and code", "[quote=Bob]hi[/quote] [code]x = 1[/code]", "hi x = 1"},
      {"a table's rows on lines, cells apart",
       "[table][tr][td]a[/td][td]b[/td][/tr][tr][td]c[/td][/tr][/table]", "a b<br>c"},
      {"a spoiler and a rule", "[spoiler]end[/spoiler][hr][/hr]next", "end<br>next"},
      {"brackets that are no tag stay", "[WIP] version [1.2] a[b", "[WIP] version [1.2] a[b"},
      {"an unclosed picture drops only its tag", "[img]https://x/a.png", "https://x/a.png"},
      {"Chinese text", "[b]\xE6\xB0\xB4\xE5\xB2\xB8[/b]\n\xE6\xAD\xA5\xE9\x81\x93",
       "\xE6\xB0\xB4\xE5\xB2\xB8<br>\xE6\xAD\xA5\xE9\x81\x93"},
  };
  for (const Case& c : cases) EXPECT_EQ(BbCodeToText(c.bbcode), c.text) << c.what;
}

TEST(WebApiTest, OnlyPositiveDecimalNumbersAreItemIds) {
  for (const char* id : {"1", "123456789", "18446744073709551615", "0001"}) EXPECT_TRUE(IsItemId(id)) << id;
  for (const char* id : {"", "0", "000", "-1", "12a", "1 2", "18446744073709551616", "123456789012345678901",
                         "mods backup", "\xD6\xD0"}) {
    EXPECT_FALSE(IsItemId(id)) << id;
  }
}

TEST(WebApiTest, TheFormNamesEachIdAndTheCount) {
  EXPECT_EQ(DetailsForm({"11", "22"}), "itemcount=2&publishedfileids%5B0%5D=11&publishedfileids%5B1%5D=22");
  EXPECT_EQ(DetailsAddress("http://127.0.0.1:9/"),
            "http://127.0.0.1:9/ISteamRemoteStorage/GetPublishedFileDetails/v1/");
}

TEST(WebApiTest, ReadsTheAnswerAndRefusesWhatIsNotIt) {
  const auto items = ParseDetails(
      R"({"response":{"result":1,"resultcount":3,"publishedfiledetails":[)"
      R"({"publishedfileid":"11","result":1,"creator":"76561198000000001","title":"T","description":"D",)"
      R"("preview_url":"https://images.steamusercontent.com/ugc/1/A/","time_updated":1700000000,"file_size":"12"},)"
      R"({"publishedfileid":"22","result":9},)"
      R"({"publishedfileid":33,"result":1,"time_updated":"1700000001","file_size":12,"tags":[{"tag":"Road"}]},)"
      R"({"result":1},"odd"]}})");
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 3u);
  EXPECT_EQ((*items)[0].creator, "76561198000000001");
  EXPECT_EQ((*items)[0].title, "T");
  EXPECT_EQ((*items)[0].previewUrl, "https://images.steamusercontent.com/ugc/1/A/");
  EXPECT_EQ((*items)[0].timeUpdated, 1700000000);
  EXPECT_EQ((*items)[1].result, 9);
  EXPECT_EQ((*items)[1].title, "");
  EXPECT_EQ((*items)[2].id, "33");
  EXPECT_EQ((*items)[2].timeUpdated, 1700000001);

  EXPECT_TRUE(ParseDetails(R"({"response":{"result":1,"resultcount":0}})"));
  for (const char* body : {"", "<html>Bad Request</html>", "[]", R"({"response":[]})",
                           R"({"response":{"publishedfiledetails":{}}})", R"({"response":{)"}) {
    EXPECT_FALSE(ParseDetails(body)) << body;
  }
}

TEST(WebApiTest, AProfilesNameIsItsSteamIdElement) {
  EXPECT_EQ(
      ProfileName("<profile><steamID64>7</steamID64><steamID><![CDATA[Tim's & Co]]></steamID></profile>"),
      "Tim's & Co");
  EXPECT_EQ(ProfileName("<profile><steamID>Plain</steamID></profile>"), "Plain");
  EXPECT_EQ(ProfileName("<response><error><![CDATA[This profile could not be found.]]></error></response>"),
            std::nullopt);
  EXPECT_EQ(ProfileName("<profile><steamID><![CDATA[]]></steamID></profile>"), std::nullopt);
}

}  // namespace
}  // namespace quorvane::workshop
