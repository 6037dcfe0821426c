// Mod information for 1,000 mods of 300 owners from a fresh index, against a simulated Steam whose Workshop
// host allows one request per 20 ms: the batch path (the Web API a hundred ids a request, one profile request
// per owner) beside the page path (one page per mod, then the two extraction steps), in the same run. Each
// prints the requests on each host, the refusals it provoked and its time beside the pacing's floor.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "BenchClock.h"
#include "EmptyIndexFile.h"
#include "FakeModList.h"
#include "FakeWindow.h"
#include "SimulatedSteam.h"
#include "TempDir.h"
#include "WallClockWindow.h"
#include "text/Encoding.h"
#include "workshop/BatchModInfo.h"
#include "workshop/ModInfo.h"
#include "workshop/PageDownload.h"
#include "workshop/PreviewAddress.h"

namespace {

using quorvane::bench::Clock;
using quorvane::bench::kSummaryPauseMs;
using quorvane::bench::MsSince;
using quorvane::bench::NowMs;
using quorvane::bench::WallClockWindow;
using quorvane::index::ModIndex;
using quorvane::testing::SimulatedSteam;

// Each mod needs its own page on the Workshop host, so the page path's pacing floor is 999 × 20 =
// 19,980 ms. The batch path meets that host only once per owner, so its floor is 299 × 20 = 5,980
// ms.
constexpr int kMods = 1'000;
constexpr int kOwners = 300;
constexpr long long kIntervalMs = 20;

// Request counts read back from the simulated Steam once the steps end, and the number of records
// left with a non-empty author, name and preview address.
struct Outcome {
  double ms = 0;
  size_t apiRequests = 0;
  int pageRequests = 0;
  int profileRequests = 0;
  int refusals = 0;
  int withAuthor = 0;
  int withName = 0;
  int withPreview = 0;
};

// Each call builds its own simulated Steam, index file, folders and workspace, so the two paths
// share no state. Only the call to steps is timed.
template <typename Steps>
Outcome Run(const Steps& steps) {
  SimulatedSteam steam(NowMs);
  // Owner o gets the id 76561198000000000 + o, and mod i belongs to owner i % 300. So owners 0 to
  // 99 own four mods each and the other 200 own three.
  for (int o = 0; o < kOwners; ++o)
    steam.AddOwner(std::to_string(76561198000000000ull + o), "Owner " + std::to_string(o));
  for (int i = 0; i < kMods; ++i) {
    steam.AddItem(
        {std::to_string(3000000000ull + i), 1, "Mod " + std::to_string(i),
         "[h1]Mod " + std::to_string(i) + "[/h1]\nRoads, [b]rails[/b] and [url=https://x]more[/url].",
         "https://images.steamusercontent.com/ugc/" + std::to_string(i) + "/A/",
         std::to_string(76561198000000000ull + i % kOwners)});
  }
  // The workspace is given the same interval below. Refusals counted afterwards are the requests
  // this limit turned away.
  steam.Limit(20, kIntervalMs);
  quorvane::testing::TempDir program;
  quorvane::testing::TempDir workshop;
  quorvane::index::CreateEmptyIndexFile((program.path() / "CSLmod.edb").string());
  ModIndex table;
  quorvane::testing::FakeModList list;
  WallClockWindow window;
  quorvane::index::Workspace workspace{table, list, window, program.text()};
  window.SetText(quorvane::window::Control::WorkshopFolderBox, workshop.text());
  window.SetText(quorvane::window::Control::PagePrefixBox, steam.PagePrefix());
  workspace.steam.webApi = steam.WebApi();
  workspace.steam.intervalMs = kIntervalMs;
  {
    ModIndex writer;
    writer.Open(workspace.TablePath());
    writer.BeginWriteGroup();
    for (int i = 0; i < kMods; ++i) {
      const std::string id = std::to_string(3000000000ull + i);
      writer.AddRecord(i + 1, id);
      std::filesystem::create_directories(workshop.path() / id);
    }
    writer.CommitWriteGroup();
  }

  const auto start = Clock::now();
  steps(workspace);
  Outcome outcome;
  // WallClockWindow adds up every pause of exactly kSummaryPauseMs, and those pauses are taken off
  // here. Pauses of any other length stay in the time.
  outcome.ms = MsSince(start) - window.summaryPausesMs;
  outcome.apiRequests = steam.ApiRequests().size();
  outcome.pageRequests = steam.PageRequests();
  outcome.profileRequests = steam.ProfileRequests();
  outcome.refusals = steam.Refusals();
  ModIndex reader;
  reader.Open(workspace.TablePath());
  // Records run from 1 to RecordCount. Each non-empty field adds the bool's 1 to its count.
  for (int r = 1; r <= reader.RecordCount(); ++r) {
    const auto fields = reader.ReadRecord(r);
    outcome.withAuthor += !quorvane::index::TextOf(*fields, quorvane::index::kAuthor).empty();
    outcome.withName += !quorvane::index::TextOf(*fields, quorvane::index::kName).empty();
    outcome.withPreview += !quorvane::index::TextOf(*fields, quorvane::index::kPreviewUrl).empty();
  }
  return outcome;
}

// The ratio is the run's time over its floor. For example, 6,500 ms against a 5,980 ms floor
// prints 1.09x.
void Print(const char* what, const Outcome& o, double floorMs) {
  std::printf(
      "%-11s %8.0f ms (pacing floor %6.0f ms, %.2fx)  API requests %4zu  page-host requests: pages %4d, "
      "profiles %3d  refusals %d  filled: names %d, authors %d, previews %d\n",
      what, o.ms, floorMs, o.ms / floorMs, o.apiRequests, o.pageRequests, o.profileRequests, o.refusals,
      o.withName, o.withAuthor, o.withPreview);
}

}  // namespace

int main() {
  const Outcome batch =
      Run([](quorvane::index::Workspace& w) { quorvane::workshop::FetchModInfoInBatches(w); });
  const Outcome pages = Run([](quorvane::index::Workspace& w) {
    quorvane::workshop::DownloadPages(w);
    quorvane::workshop::ExtractModInfo(w);
    quorvane::workshop::ExtractPreviewAddresses(w);
  });
  // One request to the Workshop's host every 20 ms: the first goes at once.
  const double batchFloor = static_cast<double>((kOwners - 1) * kIntervalMs);
  // One request per mod: 999 gaps of 20 ms.
  const double pageFloor = static_cast<double>((kMods - 1) * kIntervalMs);
  std::printf(
      "%d mods of %d owners, the Workshop host allowing one request per %lld ms (times less the %d ms each "
      "step's summary stays on screen)\n",
      kMods, kOwners, kIntervalMs, kSummaryPauseMs);
  Print("batch path", batch, batchFloor);
  Print("page path", pages, pageFloor);
  // The targets are printed beside the values for a reader to judge.
  std::printf(
      "batch / page path: %.2f (target at most 0.35); batch / its floor: %.2f (target at most 1.1); "
      "API requests %zu (target at most 10), profile requests %d for %d owners, refusals %d (target 0)\n",
      batch.ms / pages.ms, batch.ms / batchFloor, batch.apiRequests, batch.profileRequests, kOwners,
      batch.refusals);
  // The result is 0 whether or not the targets are met.
  return 0;
}
