/*
 * Pins the exact text the workshop helpers give for Steam's Web API and profile pages. It covers
 * BBCode turned into the details pane's text, the item-id check, the request form and addresses,
 * the parsers of item details and player summaries, the hiding of a key, and a profile's name.
 * Each test feeds literal input and compares the output byte for byte. The parsers give nothing
 * when the body as a whole is no answer, while a single odd entry is dropped or kept with unknown
 * values.
 */
#include "workshop/BbCode.h"
#include "workshop/Profile.h"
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
  // A line break of either system becomes one <br> and a lone carriage return vanishes. [*] adds a
  // break only where none comes before it. Table cells are joined by a space. Bracketed text that
  // is no known tag stays, and an [img] never closed loses only its tag.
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

// Descriptions made of unclosed pictures and brackets are read in one pass (each took seconds to minutes a
// hundred kilobytes), and reading stops, between characters, once enough is written.
TEST(WebApiTest, BbCodeOfAnySizeIsReadOnceAndOnlyAsFarAsNeeded) {
  std::string pictures;
  // 400,000 pictures never closed: each tag is dropped and nothing is left.
  for (int i = 0; i < 400'000; ++i) pictures += "[img]";
  EXPECT_EQ(BbCodeToText(pictures), "");
  const std::string brackets(1 << 20, '[');
  EXPECT_EQ(BbCodeToText(brackets), brackets);

  std::string chinese;
  // Each repeat is one three-byte character and a [b] tag, which is dropped; 3072 bytes are then
  // 1024 whole characters.
  for (int i = 0; i < 100'000; ++i) chinese += "\xE6\xB0\xB4[b]";
  const std::string kept = BbCodeToText(chinese, 3072);
  EXPECT_EQ(kept.size(), 3072u);
  EXPECT_EQ(kept.substr(0, 6), "\xE6\xB0\xB4\xE6\xB0\xB4");
  // The limit of 3 is reached inside the last character, yet all five bytes come back, because
  // reading stops only between characters.
  EXPECT_EQ(BbCodeToText("ab\xE6\xB0\xB4", 3), "ab\xE6\xB0\xB4");
}

TEST(WebApiTest, OnlyPositiveDecimalNumbersAreItemIds) {
  // The largest accepted id is 2^64 - 1; one more is refused.
  for (const char* id : {"1", "123456789", "18446744073709551615"}) EXPECT_TRUE(IsItemId(id)) << id;
  // Leading zeros would make Steam refuse the whole batch (and name one item twice).
  for (const char* id : {"", "0", "000", "0001", "-1", "12a", "1 2", "18446744073709551616",
                         "123456789012345678901", "mods backup", "\xD6\xD0"}) {
    EXPECT_FALSE(IsItemId(id)) << id;
  }
}

TEST(WebApiTest, TheFormNamesEachIdAndTheCount) {
  // Ids are numbered from 0 in the order given, with the brackets of publishedfileids[n]
  // percent-encoded.
  EXPECT_EQ(DetailsForm({"11", "22"}), "itemcount=2&publishedfileids%5B0%5D=11&publishedfileids%5B1%5D=22");
  EXPECT_EQ(DetailsAddress("http://127.0.0.1:9/"),
            "http://127.0.0.1:9/ISteamRemoteStorage/GetPublishedFileDetails/v1/");
}

TEST(WebApiTest, ReadsTheAnswerAndRefusesWhatIsNotIt) {
  // Five entries: 11 in full, 22 with result 9 alone, 33 with a numeric id and string time, one
  // without an id, and a bare string. The last two are dropped, so three items remain.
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

  // A success that names no items is an empty answer, not a failure.
  EXPECT_TRUE(ParseDetails(R"({"response":{"result":1,"resultcount":0}})"));
  // A call that failed as a whole, or says nothing of how it went, is no answer.
  for (const char* body :
       {"", "<html>Bad Request</html>", "[]", R"({"response":[]})",
        R"({"response":{"result":1,"publishedfiledetails":{}}})", R"({"response":{)",
        R"({"response":{"result":2,"resultcount":0}})", R"({"response":{"resultcount":0}})",
        R"({"response":{"result":4294967297,"resultcount":0}})"}) {
    EXPECT_FALSE(ParseDetails(body)) << body;
  }
}

// Numbers out of range are unknown, never another value: a code past 32 bits is no 1, a time past 64 bits is
// no negative time.
TEST(WebApiTest, NumbersOutOfRangeAreUnknown) {
  // 4294967297 is 2^32 + 1 and 9223372036854775808 is 2^63, each past its type's range; -5 and a
  // 20-digit string are the other times.
  const auto items =
      ParseDetails(R"({"response":{"result":1,"publishedfiledetails":[)"
                   R"({"publishedfileid":"1","result":4294967297,"time_updated":9223372036854775808},)"
                   R"({"publishedfileid":"2","result":1,"time_updated":-5},)"
                   R"({"publishedfileid":"3","result":1,"time_updated":"99999999999999999999"}]}})");
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 3u);
  // A result that cannot be read is neither available nor gone.
  EXPECT_FALSE(SaysAvailable((*items)[0].result));
  EXPECT_FALSE(SaysGone((*items)[0].result));
  for (const ItemDetails& item : *items) EXPECT_EQ(item.timeUpdated, 0) << item.id;
}

// Bytes that are not UTF-8 and escapes of half a UTF-16 pair cost one character each; a whole pair is kept.
TEST(WebApiTest, OneOddStringCostsACharacter) {
  // The first title holds a byte that is not UTF-8, a lone high surrogate, then an escaped
  // backslash before plain letters; the second holds a whole pair and a lone low surrogate.
  const auto items = ParseDetails(
      "{\"response\":{\"result\":1,\"publishedfiledetails\":["
      "{\"publishedfileid\":\"1\",\"result\":1,\"title\":\"a\xFF\\ud83d\\\\ud83d\"},"
      "{\"publishedfileid\":\"2\",\"result\":1,\"title\":\"\\ud83d\\ude00\\udc00\"}]}}");
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  // Each odd piece becomes the same three-byte replacement, and the escaped backslash leaves the
  // letters after it as text.
  EXPECT_EQ((*items)[0].title, "a\xEF\xBF\xBD\xEF\xBF\xBD\\ud83d");
  EXPECT_EQ((*items)[1].title, "\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(WebApiTest, PlayersNamesAreReadByTheirSteamIds) {
  EXPECT_EQ(SummariesAddress("https://api/", "KEY", {"1", "2"}),
            "https://api/ISteamUser/GetPlayerSummaries/v2/?key=KEY&steamids=1%2C2");
  const auto names = ParseSummaries(
      R"({"response":{"players":[{"steamid":"1","personaname":"Ann \ud83d"},{"steamid":"2"},"odd",)"
      R"({"steamid":3,"personaname":"Three"}]}})");
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::map<std::string, std::string>{{"1", "Ann \xEF\xBF\xBD"}, {"3", "Three"}}));
  for (const char* body : {"", "{}", R"({"response":{}})", R"({"response":{"players":{}}})"})
    EXPECT_FALSE(ParseSummaries(body)) << body;
}

TEST(WebApiTest, ASecretIsHiddenWhereverItStands) {
  // Every occurrence is replaced by ***, in the query and elsewhere; an empty secret hides
  // nothing.
  EXPECT_EQ(Hidden("GET /x?key=ABC&ids=1 ABC", "ABC"), "GET /x?key=***&ids=1 ***");
  EXPECT_EQ(Hidden("nothing here", "ABC"), "nothing here");
  EXPECT_EQ(Hidden("ABC", ""), "ABC");
}

TEST(WebApiTest, AProfilesNameIsItsSteamIdElement) {
  // The name comes from steamID, not steamID64, and CDATA contents are taken as they stand.
  EXPECT_EQ(
      ProfileName("<profile><steamID64>7</steamID64><steamID><![CDATA[Tim's & Co]]></steamID></profile>"),
      "Tim's & Co");
  EXPECT_EQ(ProfileName("<profile><steamID>Plain</steamID></profile>"), "Plain");
  EXPECT_EQ(ProfileName("<response><error><![CDATA[This profile could not be found.]]></error></response>"),
            std::nullopt);
  EXPECT_EQ(ProfileName("<profile><steamID><![CDATA[]]></steamID></profile>"), std::nullopt);
  // Read as XML defines the text: every CDATA section joined, entities decoded outside them.
  const struct {
    const char* xml;
    std::optional<std::string> name;
  } cases[] = {
      {"<steamID><![CDATA[a]]]]><![CDATA[>b]]></steamID>", "a]]>b"},
      {"<steamID><![CDATA[x</steamID>y]]></steamID>", "x</steamID>y"},
      {"<steamID>Tom &amp; Jerry</steamID>", "Tom & Jerry"},
      {"<steamID>A<!-- note -->B &#x4E2D;</steamID>",
       "A"
       "B \xE4\xB8\xAD"},
      {"<steamID><![CDATA[&amp;]]></steamID>", "&amp;"},
      {"<steamID>cut <![CDATA[short</steamID>", std::nullopt},
      {"<steamID>no end", std::nullopt},
      {"<steamID><b>markup</b></steamID>", std::nullopt},
  };
  // The cases cover ]]> split across two CDATA sections, and an end tag inside CDATA that does not
  // end the element. Entities are decoded outside CDATA but kept inside it, a comment is skipped,
  // and a character reference is written as UTF-8. Unclosed CDATA, a missing end tag or markup
  // inside gives no name.
  for (const auto& c : cases) EXPECT_EQ(ProfileName(c.xml), c.name) << c.xml;
}

}  // namespace
}  // namespace quorvane::workshop
