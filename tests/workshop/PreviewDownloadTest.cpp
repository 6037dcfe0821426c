/*
 * Checks DownloadPreviews, which asks before starting and then fetches the picture for each record
 * with a preview address into the mod's folder as <id>.jpg. It tries the address forms built by
 * PreviewAddressForms, and the file's state picks the step. With no file the first form is asked,
 * and a failure leaves an empty file. An empty file is retried with the second form and then the
 * bare address, uncounted, and a filled file is left alone. A refusal such as 429 or 403 leaves no
 * file, so the next run starts from the first form again, and refusals that keep coming end the
 * run early with a note in the log.
 */
#include "workshop/PreviewDownload.h"

#include <gmock/gmock.h>

#include <map>

#include "LoopbackServer.h"
#include "WorkshopFixture.h"

namespace quorvane::workshop {
namespace {

using ::testing::ElementsAre;
using testing::LoopbackAnswer;
using testing::LoopbackServer;

// The confirmation the run shows first; declining it ends the run before any request.
const Text kQuestion = Gbk(
    "      "
    "现在将连接到Steam创意工坊页面下载预览图，根据网速和下载量的不同会需要相当长一段时间，期间会有假死现象."
    "如果继续，将下载相应MOD编号的*.jpg文件到相应目录，是否继续？");

class PreviewDownloadTest : public WorkshopTest {
 protected:
  // Points an item's preview address at the loopback server, so "/ugc/<id>/" plus a form's suffix
  // is the target a test answers.
  Text Address(const Text& id) const { return server.Url("/ugc/" + id + "/"); }
  Text Line(const char* serial, const char* id) const {
    return Gbk("正在下载预览图，序号：") + serial + Gbk("，目录名：") + id;
  }

  LoopbackServer server;
};

TEST_F(PreviewDownloadTest, EachFileStateGetsItsOwnFetches) {
  // Record 7's address is not an http one: no request is made, yet it is counted and left as an
  // empty file, just like a failed fetch.
  AddMods({{"1", false, "", "", Address("1")},  // no file: the first form
           {"2", true, "", "", Address("2")},   // invalid, no file: counted, nothing fetched
           {"3", false, "", "", Address("3")},  // filled: nothing
           {"4", false, "", "", Address("4")},  // empty: second form fails, then the bare address
           {"5", true, "", "", Address("5")},   // empty and invalid: retried all the same
           {"6", false, "", "", ""},            // no address: silent
           {"7", false, "", "", "file:///etc/passwd"}});
  workshop.WriteFile(PreviewOf("3"), "old picture");
  workshop.WriteFile(PreviewOf("4"), "");
  workshop.WriteFile(PreviewOf("5"), "");
  // Only the forms each file state should reach are answered; record 4's second form gets a 404,
  // which sends it on to the bare address.
  server.Answer("/ugc/1/637x358.resizedimage", LoopbackAnswer::Ok("picture 1"));
  server.Answer("/ugc/4/512x0.resizedimage", LoopbackAnswer::Status(404, "<html>not here</html>"));
  server.Answer("/ugc/4/", LoopbackAnswer::Ok("picture 4"));
  server.Answer("/ugc/5/512x0.resizedimage", LoopbackAnswer::Ok("picture 5"));

  DownloadPreviews(workspace);

  EXPECT_THAT(window.questions, ElementsAre(kQuestion));
  EXPECT_EQ(workshop.ReadFile(PreviewOf("1")), "picture 1");
  EXPECT_FALSE(workshop.Exists(PreviewOf("2")));
  EXPECT_EQ(workshop.ReadFile(PreviewOf("3")), "old picture");
  EXPECT_EQ(workshop.ReadFile(PreviewOf("4")), "picture 4");
  EXPECT_EQ(workshop.ReadFile(PreviewOf("5")), "picture 5");
  EXPECT_FALSE(workshop.Exists(PreviewOf("6")));
  EXPECT_EQ(workshop.ReadFile(PreviewOf("7")), "");
  std::vector<std::string> targets;
  for (const auto& request : server.Requests()) targets.push_back(request.target);
  std::sort(targets.begin(), targets.end());
  EXPECT_THAT(targets, ElementsAre("/ugc/1/637x358.resizedimage", "/ugc/4/", "/ugc/4/512x0.resizedimage",
                                   "/ugc/5/512x0.resizedimage"));
  // The progress lines and the count of 3 cover only records that had no file (1, 2 and 7), while
  // the retries of records 4 and 5 run silently.
  EXPECT_THAT(window.progressLines, ElementsAre(Line("1", "1"), Line("2", "2"), Line("7", "7"),
                                                Gbk("下载预览图完成，共下载预览图3个")));
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n下载预览图完成，共下载预览图3个")));
  // The bare address's picture replaces the empty file under the same name, and no other file is
  // left in the folder.
  EXPECT_THAT(FilesIn("4"), ElementsAre("4.jpg"));
}

TEST_F(PreviewDownloadTest, AFailedFetchLeavesAnEmptyFileNeverAnErrorPage) {
  // The body is cut after 10 of its 1000 bytes, so the transfer fails partway.
  LoopbackAnswer cut = LoopbackAnswer::Ok(std::string(1000, 'j'));
  cut.cutAfterBytes = 10;
  // A server error, a missing picture, a cut body and a redirect away from http each count as a
  // failed fetch of the first form.
  const std::vector<LoopbackAnswer> answers = {LoopbackAnswer::Status(500, "<html>error page</html>"),
                                               LoopbackAnswer::Status(404, "<html>missing</html>"), cut,
                                               LoopbackAnswer::Redirect("file:///etc/passwd")};
  std::vector<Mod> mods;
  for (size_t i = 0; i < answers.size(); ++i) {
    const Text id = std::to_string(10 + i);
    mods.push_back({id, false, "", "", Address(id)});
    server.Answer("/ugc/" + id + "/637x358.resizedimage", answers[i]);
  }
  AddMods(mods);

  DownloadPreviews(workspace);

  for (const Mod& mod : mods) {
    // Each failure leaves an empty <id>.jpg, holding neither the error body nor part of a
    // transfer.
    EXPECT_EQ(workshop.ReadFile(PreviewOf(mod.id)), "") << mod.id;
    EXPECT_THAT(FilesIn(mod.id), ElementsAre(mod.id + ".jpg"));
  }
  EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n下载预览图完成，共下载预览图4个"));

  // The next run retries every empty file with the other two forms, in the same pass, without counting.
  server.AnswerOthers(LoopbackAnswer::Status(404));
  // Four empty files, each asked with the second form and then the bare address, both answered
  // 404, give 8 requests and a count of 0.
  const auto before = server.Requests().size();
  DownloadPreviews(workspace);
  EXPECT_EQ(server.Requests().size() - before, 8u);
  EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n下载预览图完成，共下载预览图0个"));
  EXPECT_EQ(window.progressLines.back(), Gbk("下载预览图完成，共下载预览图0个"));
}

TEST_F(PreviewDownloadTest, TodaysAddressesGetTheirSizesInTheQuery) {
  // The stored query carries &&, as a decoded page gives it; the forms below are rebuilt with
  // their own query instead of reusing it.
  const std::string query = "?imw=512&&ima=fit&impolicy=Letterbox&imcolor=%23000000&letterbox=false";
  AddMods({{"1", false, "", "", server.Url("/ugc/1/" + query)},
           {"2", false, "", "", server.Url("/ugc/2/" + query)}});
  workshop.WriteFile(PreviewOf("2"), "");  // the first form failed in an older run
  // Record 1 has no file, so only its first form is asked; record 2 starts at the second form,
  // which fails, and then gets the bare address.
  server.Answer("/ugc/1/?imw=637&imh=358&ima=fit&impolicy=Letterbox&imcolor=%23000000&letterbox=true",
                LoopbackAnswer::Ok("picture 1"));
  server.Answer("/ugc/2/?imw=512&ima=fit&impolicy=Letterbox&imcolor=%23000000&letterbox=false",
                LoopbackAnswer::Status(404));
  server.Answer("/ugc/2/", LoopbackAnswer::Ok("picture 2"));

  DownloadPreviews(workspace);

  EXPECT_EQ(workshop.ReadFile(PreviewOf("1")), "picture 1");
  EXPECT_EQ(workshop.ReadFile(PreviewOf("2")), "picture 2");
  std::vector<std::string> targets;
  for (const auto& request : server.Requests()) targets.push_back(request.target);
  std::sort(targets.begin(), targets.end());
  EXPECT_THAT(
      targets,
      ElementsAre("/ugc/1/?imw=637&imh=358&ima=fit&impolicy=Letterbox&imcolor=%23000000&letterbox=true",
                  "/ugc/2/", "/ugc/2/?imw=512&ima=fit&impolicy=Letterbox&imcolor=%23000000&letterbox=false"));
}

// A check of PreviewAddressForms alone: on the image host the size goes into a query that replaces
// any given one, other hosts get a path suffix, and bare is the address without a query.
TEST(PreviewAddressFormsTest, TodaysImageHostTakesTheSizeInTheQueryWithOrWithoutOne) {
  const std::string big = "?imw=637&imh=358&ima=fit&impolicy=Letterbox&imcolor=%23000000&letterbox=true";
  const std::string wide = "?imw=512&ima=fit&impolicy=Letterbox&imcolor=%23000000&letterbox=false";
  struct Case {
    Text address;
    Text first;
    Text second;
    Text bare;
  };
  // The host is matched without regard to case and with a port allowed; a different subdomain, or
  // a host that only begins with the image host's name, takes the path suffix.
  const std::vector<Case> cases = {
      {"http://cloud-3.steamusercontent.com/ugc/1/A/",
       "http://cloud-3.steamusercontent.com/ugc/1/A/637x358.resizedimage",
       "http://cloud-3.steamusercontent.com/ugc/1/A/512x0.resizedimage",
       "http://cloud-3.steamusercontent.com/ugc/1/A/"},
      // What the Web API gives: today's host, no query.
      {"https://images.steamusercontent.com/ugc/1/A/", "https://images.steamusercontent.com/ugc/1/A/" + big,
       "https://images.steamusercontent.com/ugc/1/A/" + wide, "https://images.steamusercontent.com/ugc/1/A/"},
      {"https://IMAGES.steamusercontent.com:443/ugc/1/A/",
       "https://IMAGES.steamusercontent.com:443/ugc/1/A/" + big,
       "https://IMAGES.steamusercontent.com:443/ugc/1/A/" + wide,
       "https://IMAGES.steamusercontent.com:443/ugc/1/A/"},
      {"https://images.steamusercontent.com/ugc/1/A/?imw=200",
       "https://images.steamusercontent.com/ugc/1/A/" + big,
       "https://images.steamusercontent.com/ugc/1/A/" + wide, "https://images.steamusercontent.com/ugc/1/A/"},
      {"https://images.steamusercontent.com.example/ugc/1/",
       "https://images.steamusercontent.com.example/ugc/1/637x358.resizedimage",
       "https://images.steamusercontent.com.example/ugc/1/512x0.resizedimage",
       "https://images.steamusercontent.com.example/ugc/1/"},
  };
  for (const Case& c : cases) {
    const PreviewForms forms = PreviewAddressForms(c.address);
    EXPECT_EQ(forms.first, c.first) << c.address;
    EXPECT_EQ(forms.second, c.second) << c.address;
    EXPECT_EQ(forms.bare, c.bare) << c.address;
  }
}

TEST_F(PreviewDownloadTest, AServerThatKeepsRefusingEndsTheRunWithAtMostTwoRequestsAnItem) {
  std::vector<Mod> mods;
  for (int i = 1; i <= 20; ++i) {
    const Text id = std::to_string(i);
    mods.push_back({id, false, "", "", Address(id)});
  }
  AddMods(mods);
  // Half of them wait for a retry of an empty file: the second form, and the bare address only after it.
  for (int i = 1; i <= 20; i += 2) workshop.WriteFile(PreviewOf(std::to_string(i)), "");
  // Every target is answered 429, so no item can succeed and the run has to end on its own.
  server.AnswerOthers(LoopbackAnswer::Status(429, "slow down"));

  DownloadPreviews(workspace);

  std::map<std::string, int> perItem;
  for (const auto& request : server.Requests())
    ++perItem[request.target.substr(0, request.target.find('/', 5))];
  // Fewer items than mods were asked, so the run ended early, and no item was asked more than
  // twice.
  EXPECT_LT(perItem.size(), mods.size());
  for (const auto& [item, times] : perItem) EXPECT_LE(times, 2) << item;
  for (int i = 1; i <= 20; i += 2) EXPECT_EQ(workshop.ReadFile(PreviewOf(std::to_string(i))), "");
  EXPECT_TRUE(window.logEntries.back().ends_with(
      Gbk("\r\nSteam一再拒绝请求（429或503），本次已提前停止。请稍后再试，没有下载到的下次会接着下载。")));
}

// A refusal says nothing of the address: no empty file is left, so the next run asks for the first form
// again rather than falling back to the smaller one.
TEST_F(PreviewDownloadTest, ARefusedFirstFormIsAskedFirstAgainByTheNextRun) {
  AddMods({{"1", false, "", "", Address("1")}, {"2", false, "", "", Address("2")}});
  // Record 1 is refused twice with 429 and record 2 once with 403; neither refusal leaves a file,
  // so the second run asks the first form again and gets the picture.
  server.AnswerInTurn(
      "/ugc/1/637x358.resizedimage",
      {LoopbackAnswer::Status(429), LoopbackAnswer::Status(429), LoopbackAnswer::Ok("picture 1")});
  server.AnswerInTurn("/ugc/2/637x358.resizedimage",
                      {LoopbackAnswer::Status(403), LoopbackAnswer::Ok("picture 2")});

  DownloadPreviews(workspace);
  EXPECT_TRUE(FilesIn("1").empty());
  EXPECT_TRUE(FilesIn("2").empty());

  DownloadPreviews(workspace);
  EXPECT_EQ(workshop.ReadFile(PreviewOf("1")), "picture 1");
  EXPECT_EQ(workshop.ReadFile(PreviewOf("2")), "picture 2");
  // The smaller second form is never asked, because no empty file marks a failed first form.
  EXPECT_EQ(server.RequestCount("/ugc/1/512x0.resizedimage"), 0);
  EXPECT_EQ(server.RequestCount("/ugc/2/512x0.resizedimage"), 0);
}

TEST_F(PreviewDownloadTest, CancelChangesNothing) {
  AddMods({{"1", false, "", "", Address("1")}});
  // Declining the question must send no request and write neither a log entry nor a file.
  window.AnswerConfirm(false);

  DownloadPreviews(workspace);

  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(window.logEntries.empty());
  EXPECT_FALSE(workshop.Exists(PreviewOf("1")));
}

TEST_F(PreviewDownloadTest, NoAddressMeansNoRequest) {
  // No record has an address, so nothing is asked and the count is 0, the record flagged invalid
  // included.
  AddMods({{"1"}, {"2", true}});

  DownloadPreviews(workspace);

  EXPECT_TRUE(server.Requests().empty());
  EXPECT_THAT(window.progressLines, ElementsAre(Gbk("下载预览图完成，共下载预览图0个")));
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n下载预览图完成，共下载预览图0个")));
}

}  // namespace
}  // namespace quorvane::workshop
