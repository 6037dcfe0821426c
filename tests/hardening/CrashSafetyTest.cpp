// The four retrieval steps killed with SIGKILL at moments tied to their work, again and again on one
// workspace: the table stays sound, every file is whole or absent, and an uninterrupted run then ends where a
// run that was never interrupted ends.
// The kills need fork() and SIGKILL; on Windows the same guarantees rest on the same SQLite journal and on
// the whole-or-nothing replace, whose Windows form the files tests cover.
#ifndef _WIN32
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>

#include "EmptyIndexFile.h"
#include "HardeningFixture.h"
#include "LoopbackServer.h"
#include "workshop/ModInfo.h"
#include "workshop/PageDownload.h"
#include "workshop/PreviewAddress.h"
#include "workshop/PreviewDownload.h"

namespace quorvane::hardening {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackAnswer;
using testing::LoopbackServer;

// A temporary name beside target: target, a dot, eight letters or digits, ".partial".
::testing::Matcher<std::string> IsTemporaryOf(const std::string& target) {
  return ::testing::MatchesRegex(target + "\\.[0-9a-v]{8}\\.partial");
}

constexpr int kMods = 30;
constexpr int kKills = 20;

// One program folder and one Workshop folder, as the user's machine holds them.
struct Install {
  TempDir program;
  TempDir workshop;
  Text TablePath() const { return text::JoinPath(program.text(), "CSLmod.edb"); }
};

// Arms a timer whose signal is SIGKILL.
void KillSelfAfter(long long ns) {
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGKILL;
  timer_t timer;
  itimerspec when{};
  when.it_value.tv_sec = ns / 1'000'000'000;
  when.it_value.tv_nsec = std::max(1LL, ns % 1'000'000'000);
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 || timer_settime(timer, 0, &when, nullptr) != 0) {
    _exit(3);
  }
}

constexpr int kSteps = 4;
// Every step reports at least this many points of work, whatever is left to do: the bar moves once for
// each of the kMods records, done or passed over.
constexpr int kPointsInEveryStep = kMods;
// The longest wait after a point: longer than one item's work (a transfer, a page read and cut, a write and
// its rename, a commit), so that the kill falls anywhere in it.
constexpr long long kLongestDelayNs = 2'000'000;

// Kills the process a few microseconds after a chosen point of work in a chosen step. The points are where
// the step tells the window of its work: the pause before an item and the bar moved after one. The moment is
// tied to the work, not to a clock, so a run is killed in the middle of its work however slow the machine.
class KillingWindow : public FakeWindow {
 public:
  KillingWindow(int killStep, int killAtPoint, long long delayNs)
      : killStep_(killStep), killAtPoint_(killAtPoint), delayNs_(delayNs) {}
  bool BeginLongOperation() override {
    ++step_;
    points_ = 0;
    return FakeWindow::BeginLongOperation();
  }
  void PumpEvents(int ms) override {
    Point();
    FakeWindow::PumpEvents(ms);
  }
  void SetProgressBar(int done, int total) override {
    Point();
    FakeWindow::SetProgressBar(done, total);
  }

 private:
  void Point() {
    if (step_ == killStep_ && ++points_ == killAtPoint_) KillSelfAfter(delayNs_);
  }
  int killStep_;
  int killAtPoint_;
  long long delayNs_;
  int step_ = -1;
  int points_ = 0;
};

// The four steps in the order the user clicks them, in a process of their own, as the program runs them;
// with killStep in 0..3 the process is killed delayNs after the killAtPoint-th point of that step.
int RunStepsInChild(const Install& install, const std::string& prefix, int killStep = -1, int killAtPoint = 0,
                    long long delayNs = 0) {
  const pid_t child = fork();
  if (child == 0) {
    ModIndex table;
    FakeModList list;
    KillingWindow window(killStep, killAtPoint, delayNs);
    window.SetText(Control::WorkshopFolderBox, install.workshop.text());
    window.SetText(Control::PagePrefixBox, prefix);
    // Ticked, each item is announced with a pause: a point right before its work.
    window.SetTicked(Control::ProgressCheck, true);
    index::Workspace workspace{table, list, window, install.program.text()};
    workshop::DownloadPages(workspace);
    workshop::ExtractModInfo(workspace);
    workshop::ExtractPreviewAddresses(workspace);
    workshop::DownloadPreviews(workspace);
    _exit(window.messages.empty() ? 0 : 4);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

class CrashSafetyTest : public ::testing::Test {
 protected:
  CrashSafetyTest() {
    for (int i = 0; i < kMods; ++i) {
      const std::string id = std::to_string(500100 + i);
      ids.push_back(id);
      // Pages of real size, so that kills land inside writes too.
      pages[id] = WorkshopPage("Mod " + id, "Author " + std::to_string(i % 7),
                               "Line one.<br>" + std::string(300 + i * 40, 'd') + "<br>end",
                               server.Url("/ugc/" + id + "/"), 400'000 + i * 997);
      std::mt19937 random(i);
      std::string picture(150'000 + i * 311, '\0');
      for (char& byte : picture) byte = static_cast<char>(random());
      pictures[id] = picture;
      LoopbackAnswer page = LoopbackAnswer::Ok(pages[id]);
      server.Answer("/page?id=" + id, page);
      LoopbackAnswer preview = LoopbackAnswer::Ok(picture);
      server.Answer("/ugc/" + id + "/637x358.resizedimage", preview);
    }
  }

  void Prepare(const Install& install) const {
    ASSERT_TRUE(index::CreateEmptyIndexFile(text::ToNativePath(install.TablePath()).string()));
    ModIndex writer;
    ASSERT_EQ(writer.Open(install.TablePath()), index::OpenResult::kOpened);
    for (const std::string& id : ids) {
      ASSERT_TRUE(writer.AddRecord(writer.RecordCount() + 1, id));
      install.workshop.MakeDir(id);
    }
  }

  // Each page and preview whole (byte-equal to what the server serves) or absent, the preview also empty.
  void ExpectEveryFileWholeOrAbsent(const Install& install) const {
    for (const std::string& id : ids) {
      SCOPED_TRACE(id);
      const fs::path folder = install.workshop.path() / id;
      const fs::path page = folder / (id + ".info.txt");
      if (fs::exists(page)) {
        EXPECT_TRUE(FileBytes(page) == pages.at(id)) << "a partial page";
      }
      const fs::path preview = folder / (id + ".jpg");
      if (fs::exists(preview)) {
        const std::string bytes = FileBytes(preview);
        EXPECT_TRUE(bytes.empty() || bytes == pictures.at(id)) << "a partial preview";
      }
    }
  }

  std::vector<std::string> ids;
  std::map<std::string, std::string> pages;
  std::map<std::string, std::string> pictures;
  LoopbackServer server{600};
};

TEST_F(CrashSafetyTest, KilledAnywhereTwentyTimesThenRerunEndsAsAnUninterruptedRun) {
  const std::string prefix = server.Url("/page?id=");

  Install reference;
  Prepare(reference);
  const int referenceStatus = RunStepsInChild(reference, prefix);
  ASSERT_TRUE(WIFEXITED(referenceStatus) && WEXITSTATUS(referenceStatus) == 0) << referenceStatus;
  const auto expectedFields = AllFields(reference.TablePath());
  ASSERT_EQ(expectedFields.size(), static_cast<size_t>(kMods));
  for (const std::string& id : ids) {
    ASSERT_EQ(reference.workshop.ReadFile(id + "/" + id + ".info.txt"), pages.at(id));
    ASSERT_EQ(reference.workshop.ReadFile(id + "/" + id + ".jpg"), pictures.at(id));
  }

  Install killed;
  Prepare(killed);
  // A fixed seed, so that the test gives the same answer every time; another can be tried by hand.
  const char* seedText = std::getenv("QUORVANE_CRASH_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261212u;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> step(0, kSteps - 1);
  std::uniform_int_distribution<int> point(1, kPointsInEveryStep);
  std::uniform_int_distribution<long long> delay(0, kLongestDelayNs);
  int killedRuns = 0;
  for (int round = 0; round < kKills; ++round) {
    const int killStep = step(random);
    const int killAtPoint = point(random);
    const long long delayNs = delay(random);
    const int status = RunStepsInChild(killed, prefix, killStep, killAtPoint, delayNs);
    SCOPED_TRACE("round " + std::to_string(round) + ", step " + std::to_string(killStep) + ", point " +
                 std::to_string(killAtPoint) + ", then " + std::to_string(delayNs) + " ns");
    if (WIFSIGNALED(status)) {
      ASSERT_EQ(WTERMSIG(status), SIGKILL);
      ++killedRuns;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ASSERT_EQ(IntegrityCheck(killed.program.path() / "CSLmod.edb"), "ok");
    ExpectEveryFileWholeOrAbsent(killed);
    // All a kill may leave beside the files is a temporary file, under a name no reader takes for a page
    // or a picture.
    for (const std::string& id : ids) {
      for (const std::string& name : EntriesIn(killed.workshop.path() / id)) {
        EXPECT_THAT(name, ::testing::AnyOf(id + ".info.txt", id + ".jpg", IsTemporaryOf(id + ".info.txt"),
                                           IsTemporaryOf(id + ".jpg")));
      }
    }
  }
  RecordProperty("killed_runs", killedRuns);
  // Every run reaches its point; only a kill after the last points of the last step can come too late.
  EXPECT_GE(killedRuns, kKills - 3);

  const int rerun = RunStepsInChild(killed, prefix);
  ASSERT_TRUE(WIFEXITED(rerun) && WEXITSTATUS(rerun) == 0) << rerun;
  EXPECT_EQ(IntegrityCheck(killed.program.path() / "CSLmod.edb"), "ok");
  EXPECT_EQ(AllFields(killed.TablePath()), expectedFields);
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    std::vector<std::string> kept;
    for (const std::string& name : EntriesIn(killed.workshop.path() / id)) {
      if (!name.ends_with(".partial")) kept.push_back(name);
    }
    EXPECT_THAT(kept, ::testing::ElementsAre(id + ".info.txt", id + ".jpg"));
    EXPECT_TRUE(killed.workshop.ReadFile(id + "/" + id + ".info.txt") == pages.at(id));
    EXPECT_TRUE(killed.workshop.ReadFile(id + "/" + id + ".jpg") == pictures.at(id));
  }
}

}  // namespace
}  // namespace quorvane::hardening

#endif  // _WIN32
