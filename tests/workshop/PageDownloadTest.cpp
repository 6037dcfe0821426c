#include "workshop/PageDownload.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <map>
#include <numeric>

#include "LoopbackServer.h"
#include "Platform.h"
#include "SimulatedSteam.h"
#include "WorkshopFixture.h"
#include "window/Progress.h"

namespace quorvane::workshop {
namespace {

using ::testing::ElementsAre;
using testing::LoopbackAnswer;
using testing::LoopbackServer;

const Text kQuestion =
    Gbk("      "
        "现在将连接到Steam创意工坊页面下载相关文档，根据网速和下载量的不同会需要相当长一段时间，期间会有假死"
        "现象。"
        "如果继续，将下载相应MOD编号的*.info.txt文件到相应目录，是否继续？");

class PageDownloadTest : public WorkshopTest {
 protected:
  PageDownloadTest() {
    window.SetText(Control::PagePrefixBox, server.Url("/page?id="));
    options.backOff.retries = 0;
  }

  static std::string Target(const Text& id) { return "/page?id=" + id; }
  // The line of an item, with the time the pacing still needs for the pages left, this one included.
  Text Line(int serial, const Text& id, int left) const {
    return Gbk("正在下载网页文档，序号：") + std::to_string(serial) + Gbk("，目录名：") + id +
           TimeLeftNote(left, workspace.steam.intervalMs);
  }
  // The pauses the pacing made, on the window's clock: every pause but the summary's.
  long long PacingWaitMs() const {
    return std::accumulate(window.pumps.begin(), window.pumps.end() - 1, 0LL);
  }

  LoopbackServer server;
  FetchOptions options;
};

TEST_F(PageDownloadTest, FetchesEachCandidateOnceAndReportsTheCount) {
  AddMods({{"101"}, {"102", true}, {"103"}, {"104"}, {"105"}});
  workshop.WriteFile(PageOf("103"), "kept page");
  workshop.WriteFile(PageOf("104"), "");  // left by a failed fetch of an older run
  for (const char* id : {"101", "102", "103", "104", "105"}) {
    server.Answer(Target(id), LoopbackAnswer::Ok(std::string("page of ") + id));
  }

  DownloadPages(workspace, options);

  EXPECT_THAT(window.questions, ElementsAre(kQuestion));
  EXPECT_EQ(workshop.ReadFile(PageOf("101")), "page of 101");
  EXPECT_FALSE(workshop.Exists(PageOf("102")));
  EXPECT_EQ(workshop.ReadFile(PageOf("103")), "kept page");
  EXPECT_EQ(workshop.ReadFile(PageOf("104")), "page of 104");
  EXPECT_EQ(workshop.ReadFile(PageOf("105")), "page of 105");
  EXPECT_EQ(server.RequestCount(Target("102")), 0);
  EXPECT_EQ(server.RequestCount(Target("103")), 0);
  EXPECT_THAT(window.progressLines, ElementsAre(Line(1, "101", 3), Line(4, "104", 2), Line(5, "105", 1),
                                                Gbk("下载网页文档完成，共下载文档3个")));
  EXPECT_EQ(Line(1, "101", 3), Gbk("正在下载网页文档，序号：1，目录名：101，预计还需约6秒"));
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n下载网页文档完成，共下载文档3个")));
  // The progress check box is clear: the box never shows, yet the window's events run between polls.
  EXPECT_THAT(window.progressBoxVisibleAt, ::testing::Each(false));
  EXPECT_FALSE(window.visible[Control::ProgressBox]);
  EXPECT_GT(window.pendingEventRuns, 0);
  // Three requests to the Workshop's host, each 2 s after the one before on the window's clock.
  EXPECT_EQ(PacingWaitMs(), 2 * 2000);
  EXPECT_EQ(window.pumps.back(), 1000);
  EXPECT_THAT(FilesIn("101"), ElementsAre("101.info.txt"));
  // Steam refuses requests that name no language.
  for (const auto& request : server.Requests())
    EXPECT_EQ(request.Header("Accept-Language"), "en-US,en;q=0.9");
}

TEST_F(PageDownloadTest, StoresLastingAnswersOnlyAndTriesTheOthersAgainNextRun) {
  struct Case {
    Text id;
    LoopbackAnswer answer;
    bool stored;
  };
  LoopbackAnswer cut = LoopbackAnswer::Ok(std::string(1000, 'c'));
  cut.cutAfterBytes = 100;
  LoopbackAnswer stalled = LoopbackAnswer::Ok("late");
  stalled.delayMs = 4000;
  const std::vector<Case> cases = {
      {"201", LoopbackAnswer::Ok("<html>the page</html>"), true},
      // Only a 200 answer is an item's page (Steam answers a gone item with its error page and 200).
      {"202", LoopbackAnswer::Status(404, "<html>no such item</html>"), false},
      {"203", LoopbackAnswer::Status(410, "<html>removed</html>"), false},
      {"204", LoopbackAnswer::Status(500, "<html>oops</html>"), false},
      {"205", LoopbackAnswer::Status(204, ""), false},
      {"206", LoopbackAnswer::Status(408, "<html>timeout</html>"), false},
      {"207", LoopbackAnswer::Ok(""), false},  // an empty body is nothing
      {"208", cut, false},
      {"209", LoopbackAnswer::Ok(std::string(5000, 'x')), false},  // over the cap
      {"210", LoopbackAnswer::Redirect("file:///etc/passwd"), false},
      {"211", LoopbackAnswer::Redirect(Target("211")), false},  // a loop
      {"212", stalled, false},
  };
  std::vector<Mod> mods;
  for (const auto& c : cases) {
    mods.push_back({c.id});
    server.Answer(Target(c.id), c.answer);
  }
  AddMods(mods);
  options.limits.maxBodyBytes = 2000;
  options.limits.stallSeconds = 1;

  DownloadPages(workspace, options);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(workshop.Exists(PageOf(c.id)), c.stored);
    if (c.stored) {
      EXPECT_EQ(workshop.ReadFile(PageOf(c.id)), c.answer.body);
    }
    EXPECT_THAT(FilesIn(c.id), ::testing::Each(::testing::Not(::testing::HasSubstr("partial"))));
  }
  EXPECT_EQ(window.progressLines.back(), Gbk("下载网页文档完成，共下载文档1个，失败11个"));
  EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n下载网页文档完成，共下载文档1个，失败11个"));

  // Once the server is well again, only the failed ones are fetched.
  for (const auto& c : cases) server.Answer(Target(c.id), LoopbackAnswer::Ok("well again"));
  const auto requestsBefore = server.Requests().size();
  DownloadPages(workspace, options);
  EXPECT_EQ(server.Requests().size() - requestsBefore, 11u);
  EXPECT_EQ(workshop.ReadFile(PageOf("204")), "well again");
  EXPECT_EQ(workshop.ReadFile(PageOf("202")), "well again");
  EXPECT_EQ(workshop.ReadFile(PageOf("201")), "<html>the page</html>");
  EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n下载网页文档完成，共下载文档11个"));
}

TEST_F(PageDownloadTest, WithTheNetworkDownNothingIsStoredAndEveryRunTriesAgain) {
  window.SetText(Control::PagePrefixBox, LoopbackServer::ClosedPortUrl("/page?id="));
  AddMods({{"301"}, {"302"}});

  DownloadPages(workspace, options);
  DownloadPages(workspace, options);

  EXPECT_FALSE(workshop.Exists(PageOf("301")));
  EXPECT_FALSE(workshop.Exists(PageOf("302")));
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n下载网页文档完成，共下载文档0个，失败2个"),
                                             Gbk("\r\n\r\n下载网页文档完成，共下载文档0个，失败2个")));
  EXPECT_THAT(window.progressLines, ::testing::Contains(Line(2, "302", 1)).Times(2));
}

TEST_F(PageDownloadTest, TheEditedPrefixIsUsedAndTheDefaultOnlyWhenTheBoxIsEmpty) {
  AddMods({{"401"}, {"402"}});
  window.SetText(Control::PagePrefixBox, server.Url("/mirror/"));
  server.Answer("/mirror/401", LoopbackAnswer::Ok("from the mirror"));
  // The default prefix names a host on the internet: a proxy on the loopback server stands in for it.
  window.onPendingEvents = [&] { window.SetText(Control::PagePrefixBox, ""); };
  server.AnswerOthers(LoopbackAnswer::Ok("through the proxy"));
  options.parallel = 1;

  {
    const testing::ScopedEnvironment proxy("http_proxy", server.Url(""));
    DownloadPages(workspace, options);
  }

  EXPECT_EQ(workshop.ReadFile(PageOf("401")), "from the mirror");
  EXPECT_EQ(workshop.ReadFile(PageOf("402")), "through the proxy");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, std::string(index::kDefaultPagePrefix) + "402");
}

TEST_F(PageDownloadTest, CancelChangesNothing) {
  AddMods({{"501"}});
  window.AnswerConfirm(false);

  DownloadPages(workspace, options);

  EXPECT_THAT(window.questions, ElementsAre(kQuestion));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(window.progressLines.empty());
  EXPECT_TRUE(window.logEntries.empty());
  EXPECT_FALSE(workshop.Exists(PageOf("501")));
  EXPECT_FALSE(table.IsOpen());
}

TEST_F(PageDownloadTest, AnEmptyTableFetchesNothing) {
  DownloadPages(workspace, options);

  EXPECT_TRUE(server.Requests().empty());
  EXPECT_THAT(window.progressLines, ElementsAre(Gbk("下载网页文档完成，共下载文档0个")));
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n下载网页文档完成，共下载文档0个")));
}

TEST_F(PageDownloadTest, ARetryAfterIsWaitedOutOnTheWindowsClockThenAskedAgain) {
  AddMods({{"601"}});
  server.AnswerInTurn(Target("601"), {LoopbackAnswer::TooManyRequests(7), LoopbackAnswer::Ok("at last")});
  options.backOff.retries = 2;

  DownloadPages(workspace, options);

  EXPECT_EQ(workshop.ReadFile(PageOf("601")), "at last");
  EXPECT_EQ(server.RequestCount(Target("601")), 2);
  // Longer than the doubled pacing (4 s), so the server's 7 s are waited out.
  EXPECT_EQ(PacingWaitMs(), 7000);
  EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n下载网页文档完成，共下载文档1个"));
}

// The pause after a refusal is never zero, never shorter than the interval and never shorter than a
// Retry-After; one that asks for longer than a run should wait ends the run, saying when to try again.
TEST_F(PageDownloadTest, APauseAfterARefusalIsNeverShorterThanAskedOrThanTheInterval) {
  const auto retryAfter = [](const char* seconds) {
    LoopbackAnswer refusal = LoopbackAnswer::Status(429);
    refusal.headers.emplace_back("Retry-After", seconds);
    return refusal;
  };
  const Text tooLong =
      Gbk("\r\nSteam要求约60分钟后再试（429或503），本次已提前停止，没有再发送请求。请到时再试，没有下载到的"
          "下次会接着下载。");
  const struct {
    const char* what;
    long long intervalMs;
    LoopbackAnswer refusal;
    int requests;
    long long waitedMs;
    Text note;
  } cases[] = {
      {"no interval: still a pause", 0, LoopbackAnswer::Status(429), 2, 2'000, {}},
      {"a long interval: not cut to the cap", 600'000, LoopbackAnswer::Status(429), 2, 600'000, {}},
      {"a Retry-After past the cap: waited whole", 2'000, retryAfter("90"), 2, 90'000, {}},
      {"no interval and a Retry-After", 0, retryAfter("5"), 2, 5'000, {}},
      {"a Retry-After of an hour: the run ends", 2'000, retryAfter("3600"), 1, 0, tooLong},
      {"one too large to multiply: the run ends", 2'000, retryAfter("9223372036854776"), 1, 0,
       Gbk("\r\nSteam要求约1440分钟后再试（429或503），本次已提前停止，没有再发送请求。请到时再试，没有下载到"
           "的下次会接着下载。")},
  };
  int mod = 650;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Text id = std::to_string(++mod);
    AddMods({{id}});
    server.AnswerInTurn(Target(id), {c.refusal, LoopbackAnswer::Ok("at last")});
    workspace.steam.intervalMs = c.intervalMs;
    options.backOff.retries = 1;
    window.pumps.clear();

    DownloadPages(workspace, options);

    EXPECT_EQ(server.RequestCount(Target(id)), c.requests);
    EXPECT_EQ(PacingWaitMs(), c.waitedMs);
    EXPECT_EQ(workshop.ReadFile(PageOf(id)), c.requests == 2 ? "at last" : "");
    EXPECT_TRUE(window.logEntries.back().ends_with(c.note.empty() ? Gbk("共下载文档1个") : c.note))
        << window.logEntries.back();
    workshop.WriteFile(PageOf(id), "kept");  // not asked again by the next case
  }
}

TEST_F(PageDownloadTest, AServerThatKeepsRefusingEndsTheRunAndTheNextRunPicksUpWhatIsMissing) {
  options.backOff = BackOff{};
  std::vector<Mod> mods;
  for (int i = 1; i <= 30; ++i) mods.push_back({std::to_string(900 + i)});
  AddMods(mods);
  // As Steam refuses: 429 with a large page and no Retry-After.
  server.AnswerOthers(LoopbackAnswer::Status(429, std::string(300'000, 'r')));

  DownloadPages(workspace, options);

  std::map<std::string, int> asked;
  for (const auto& request : server.Requests()) ++asked[request.target];
  // Three refusals in a row are three requests, then the end: the first item asked twice, the next once,
  // each after a pause twice as long as the one before.
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(PacingWaitMs(), 4000 + 8000);
  for (const Mod& mod : mods) EXPECT_TRUE(FilesIn(mod.id).empty()) << mod.id;
  const Text line = Gbk("下载网页文档完成，共下载文档0个，失败") + std::to_string(asked.size()) + Gbk("个");
  EXPECT_EQ(window.progressLines.back(), line);
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n") + line +
                                             Gbk("\r\nSteam一再拒绝请求（429或503），本次已提前停止。请稍后再"
                                                 "试，没有下载到的下次会接着下载。")));

  server.AnswerOthers(LoopbackAnswer::Ok("a page"));
  DownloadPages(workspace, options);
  for (const Mod& mod : mods) EXPECT_EQ(workshop.ReadFile(PageOf(mod.id)), "a page") << mod.id;
  EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n下载网页文档完成，共下载文档30个"));
}

TEST_F(PageDownloadTest, ARefusalNowAndThenIsAskedOnceMoreAndTheRunGoesOn) {
  options.backOff = BackOff{};
  std::vector<Mod> mods;
  for (int i = 1; i <= 12; ++i) {
    const Text id = std::to_string(950 + i);
    mods.push_back({id});
    if (i % 3 == 0) {
      server.AnswerInTurn(Target(id), {LoopbackAnswer::Status(503), LoopbackAnswer::Ok("page of " + id)});
    } else {
      server.Answer(Target(id), LoopbackAnswer::Ok("page of " + id));
    }
  }
  AddMods(mods);

  DownloadPages(workspace, options);

  for (const Mod& mod : mods) EXPECT_EQ(workshop.ReadFile(PageOf(mod.id)), "page of " + mod.id);
  EXPECT_EQ(server.Requests().size(), 16u);
  EXPECT_THAT(window.logEntries, ElementsAre(Gbk("\r\n\r\n下载网页文档完成，共下载文档12个")));
}

TEST_F(PageDownloadTest, AsksTheWorkshopOneAtATimeAndKeepsEachPageWithItsMod) {
  std::vector<Mod> mods;
  for (int i = 1; i <= 8; ++i) {
    const Text id = std::to_string(700 + i);
    mods.push_back({id});
    LoopbackAnswer slow = LoopbackAnswer::Ok("page of " + id);
    slow.delayMs = 300;
    server.Answer(Target(id), slow);
  }
  AddMods(mods);
  // A details click during the run moves the table's current record.
  window.onPendingEvents = [&] { table.GoTo(1); };
  window.SetTicked(Control::ProgressCheck, true);

  DownloadPages(workspace, options);

  EXPECT_EQ(server.MostAtOnce(), 1);
  for (const Mod& mod : mods) EXPECT_EQ(workshop.ReadFile(PageOf(mod.id)), "page of " + mod.id);
  EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n下载网页文档完成，共下载文档8个"));
  // Ticked: the box shows, and each transfer's start pauses 1 ms before its line.
  EXPECT_THAT(window.progressBoxVisibleAt, ::testing::Each(true));
  EXPECT_EQ(std::count(window.pumps.begin(), window.pumps.end(), 1), 8);
}

// Against a Workshop that limits as Steam does: paced at the interval it allows, a run provokes no refusal;
// paced faster, it is refused, backs off, ends after three refusals in a row, and is never blocked.
TEST_F(PageDownloadTest, APacedRunProvokesNoRefusalAndATooFastOneBacksOffUnblocked) {
  testing::SimulatedSteam steam([this] { return window.clockMs; });
  window.SetText(Control::PagePrefixBox, steam.PagePrefix());
  options.backOff = BackOff{};
  std::vector<Mod> mods;
  for (int i = 0; i < 12; ++i) {
    steam.AddItem({std::to_string(1100 + i), 1, "Mod", "D", "", "", 0, i % 2 == 0});
    mods.push_back({std::to_string(1100 + i)});
  }
  AddMods(mods);

  steam.Limit(1, 2000);
  DownloadPages(workspace, options);
  EXPECT_EQ(steam.Refusals(), 0);
  for (const Mod& mod : mods) EXPECT_TRUE(workshop.Exists(PageOf(mod.id))) << mod.id;

  for (const Mod& mod : mods) std::filesystem::remove(workshop.path() / PageOf(mod.id));
  // Slower than the doubling pauses (2 s, 4 s, 8 s) can wait out.
  steam.Limit(1, 20000);
  workspace.steam.intervalMs = 500;
  DownloadPages(workspace, options);
  EXPECT_GT(steam.Refusals(), 0);
  EXPECT_EQ(steam.Blocks(), 0);
  EXPECT_THAT(window.logEntries.back(), ::testing::HasSubstr(Gbk("Steam一再拒绝请求（429或503）")));
}

// A page fetched but not written (here its folder is gone; on Windows also a file another program holds)
// is counted as failed, and the log names it so that the user can free it; the others are written.
TEST_F(PageDownloadTest, APageThatCannotBeWrittenIsCountedAndNamed) {
  AddMods({{"301"}, {"302"}});
  std::filesystem::remove_all(workshop.path() / "301");
  server.AnswerOthers(LoopbackAnswer::Ok("a page"));

  DownloadPages(workspace, options);

  EXPECT_EQ(workshop.ReadFile(PageOf("302")), "a page");
  EXPECT_EQ(window.logEntries.back(),
            Gbk("\r\n\r\n下载网页文档完成，共下载文档1个，失败1个\r\n无法写入文件1个（磁盘已满，或文件被其他"
                "程序占用），第一个：") +
                text::JoinPath(workshop.text(), testing::Native("301/301.info.txt")));
}

// A 403 is Steam blocking this address: the run ends at once, the refusal is stored as no page, nothing more
// is sent, and the next run fetches what is missing.
TEST_F(PageDownloadTest, A403EndsTheRunAtOnceAndStoresNothing) {
  options.backOff = BackOff{};
  AddMods({{"1001"}, {"1002"}, {"1003"}, {"1004"}});
  server.Answer(Target("1001"), LoopbackAnswer::Ok("page of 1001"));
  server.AnswerOthers(LoopbackAnswer::Status(403, "<html>Access Denied</html>"));

  DownloadPages(workspace, options);

  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(workshop.ReadFile(PageOf("1001")), "page of 1001");
  for (const char* id : {"1002", "1003", "1004"}) EXPECT_TRUE(FilesIn(id).empty()) << id;
  const Text line = Gbk("下载网页文档完成，共下载文档1个，失败1个");
  EXPECT_EQ(window.progressLines.back(), line);
  EXPECT_THAT(
      window.logEntries,
      ElementsAre(Gbk("\r\n\r\n") + line +
                  Gbk("\r\nSteam暂时封锁了来自本机地址的请求（403），本次已停止，没有再发送请求。请过一天再"
                      "试，没有下载到的下次会接着下载。")));

  server.AnswerOthers(LoopbackAnswer::Ok("a page"));
  DownloadPages(workspace, options);
  for (const char* id : {"1002", "1003", "1004"}) EXPECT_EQ(workshop.ReadFile(PageOf(id)), "a page") << id;
  EXPECT_EQ(server.Requests().size(), 5u);
}

TEST_F(PageDownloadTest, AStopAbandonsTheTransfersInFlightAndLeavesNoFile) {
  AddMods({{"801"}, {"802"}, {"803"}, {"804"}, {"805"}});
  LoopbackAnswer slow = LoopbackAnswer::Ok("too late");
  slow.delayMs = 20'000;
  server.AnswerOthers(slow);
  window.onPendingEvents = [&] { window.RequestStop(); };

  DownloadPages(workspace, options);

  for (const char* id : {"801", "802", "803", "804", "805"}) EXPECT_TRUE(FilesIn(id).empty()) << id;
  EXPECT_LE(server.Requests().size(), 4u);
  EXPECT_EQ(window.logEntries.back(), Gbk("\r\n\r\n下载网页文档完成，共下载文档0个") + window::StoppedNote());
  EXPECT_FALSE(window.longOperationRunning);
}

}  // namespace
}  // namespace quorvane::workshop
