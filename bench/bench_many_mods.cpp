// Ten thousand mods of two thousand owners against the simulated Steam, whose Workshop host allows one
// request per 20 ms and whose Web API answers after 50 ms, as over a network: 批量获取MOD信息 with the
// player's Web API key (owners' names a hundred a request) and without (one paced profile request per owner),
// each beside its own floor measured in the same run; a collection of three levels and 5,000 items selected,
// beside the time its requests alone take; the list of 10,000 mods exported.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "EmptyIndexFile.h"
#include "FakeModList.h"
#include "SimulatedSteam.h"
#include "TempDir.h"
#include "WallClockWindow.h"
#include "copy/ExportList.h"
#include "workshop/BatchModInfo.h"
#include "workshop/Collections.h"
#include "workshop/FetchPool.h"
#include "workshop/WebApi.h"

namespace {

using quorvane::bench::Clock;
using quorvane::bench::MsSince;
using quorvane::bench::NowMs;
using quorvane::bench::WallClockWindow;
using quorvane::index::ModIndex;
using quorvane::testing::SimulatedSteam;
namespace workshop = quorvane::workshop;

// Item i belongs to owner i % kOwners, so each of the 2,000 owners holds five of the 10,000 mods.
constexpr int kMods = 10'000;
constexpr int kOwners = 2'000;
// The same interval is given both to the simulated host's limit and to the workspace's own pacing,
// so the two agree; Refusals() is printed to show whether the host turned any request away.
constexpr long long kIntervalMs = 20;
constexpr int kApiAnswerMs = 50;
// This is the one key the simulated Steam is told to accept; only the with-key run sets it on the
// workspace.
const std::string kKey = "0123456789abcdef0123456789abcdef";

// The offset keeps Workshop ids distinct and equally long: i = 42 gives "3000000042".
std::string ItemId(int i) {
  return std::to_string(3000000000ull + i);
}
// Owner ids are built the same way: o = 7 gives "76561198000000007".
std::string OwnerId(int o) {
  return std::to_string(76561198000000000ull + o);
}

// A fresh program folder and index of kMods records, the list showing them, and the simulated Steam.
struct World {
  // Owners are added before the items that name them, and owner 0 owns mods 0, 2000, 4000, 6000
  // and 8000.
  World() {
    for (int o = 0; o < kOwners; ++o) steam.AddOwner(OwnerId(o), "Owner " + std::to_string(o));
    for (int i = 0; i < kMods; ++i) {
      steam.AddItem({ItemId(i), 1, "Mod " + std::to_string(i), "[b]Roads[/b] and [url=https://x]more[/url].",
                     "https://images.steamusercontent.com/ugc/" + std::to_string(i) + "/A/",
                     OwnerId(i % kOwners)});
    }
    steam.AcceptKey(kKey);
    steam.DelayApiAnswers(kApiAnswerMs);
    steam.Limit(20, kIntervalMs);
    // An empty index file is made in the program folder before any ModIndex opens the workspace's
    // table.
    quorvane::index::CreateEmptyIndexFile((program.path() / "CSLmod.edb").string());
    window.SetText(quorvane::window::Control::WorkshopFolderBox, workshop.text());
    window.SetText(quorvane::window::Control::PagePrefixBox, steam.PagePrefix());
    space.steam.webApi = steam.WebApi();
    space.steam.intervalMs = kIntervalMs;
    // A separate writer fills the table inside one write group and commits it once; records are
    // numbered from 1, matching the first column of each list row.
    ModIndex writer;
    writer.Open(space.TablePath());
    writer.BeginWriteGroup();
    for (int i = 0; i < kMods; ++i) {
      writer.AddRecord(i + 1, ItemId(i));
      list.AddRow({std::to_string(i + 1), ItemId(i)});
    }
    writer.CommitWriteGroup();
  }

  // A fresh reader reopens the table, so it sees what the fetch committed, and counts records 1 to
  // RecordCount whose author text is not empty.
  int WithAuthor() {
    ModIndex reader;
    reader.Open(space.TablePath());
    int named = 0;
    for (int r = 1; r <= reader.RecordCount(); ++r)
      named += !quorvane::index::TextOf(*reader.ReadRecord(r), quorvane::index::kAuthor).empty();
    return named;
  }

  // The simulated Steam is given NowMs as its clock, so its pacing and answer delays follow real
  // time.
  SimulatedSteam steam{NowMs};
  quorvane::testing::TempDir program;
  quorvane::testing::TempDir workshop;
  ModIndex table;
  quorvane::testing::FakeModList list;
  WallClockWindow window;
  // Members are built in declaration order, so table, list, window and program already exist when
  // space takes them.
  quorvane::index::Workspace space{table, list, window, program.text()};
};

// The same requests alone, one at a time, their answers dropped: what the API's answers take by themselves.
double RequestsAloneMs(WallClockWindow& window, const std::vector<workshop::FetchPool::Job>& jobs) {
  // With parallel set to 1, jobs run one at a time; the lambda hands them out in order, and
  // nullopt ends the run.
  workshop::FetchOptions options;
  options.parallel = 1;
  workshop::FetchPool pool(window, options);
  size_t next = 0;
  const auto start = Clock::now();
  pool.Run([&]() -> std::optional<workshop::FetchPool::Job> {
    if (next >= jobs.size()) return std::nullopt;
    return jobs[next++];
  });
  return MsSince(start);
}

void BatchWithAndWithoutKey() {
  // Each pass builds a fresh World, so the second pass starts with empty author fields and zeroed
  // call counts.
  for (const bool withKey : {true, false}) {
    World world;
    if (withKey) world.space.steam.webApiKey = kKey;
    const auto start = Clock::now();
    workshop::FetchModInfoInBatches(world.space);
    // Time the window reports as summary pauses is taken out of the measured time.
    const double ms = MsSince(start) - world.window.summaryPausesMs;
    const int details = world.steam.ApiCalls("GetPublishedFileDetails");
    const int summaries = world.steam.ApiCalls("GetPlayerSummaries");
    const int profiles = world.steam.ProfileRequests();
    bool timeLeftShown = false;
    for (const auto& line : world.window.progressLines)
      timeLeftShown = timeLeftShown || line.find(quorvane::text::Gbk("预计还需")) != std::string::npos;
    // The floor: the same API requests alone, and without a key the profiles' pacing after them.
    std::vector<workshop::FetchPool::Job> jobs;
    // 10,000 items in forms of 100 ids give 100 details jobs, which are the same with or without a
    // key.
    for (int first = 0; first < kMods; first += 100) {
      std::vector<std::string> ids;
      for (int i = first; i < first + 100; ++i) ids.push_back(ItemId(i));
      jobs.push_back(
          {workshop::DetailsAddress(world.space.steam.webApi), nullptr, -1, workshop::DetailsForm(ids)});
    }
    // Only with a key are owners' names asked for a hundred at a time: 2,000 / 100 = 20 summaries
    // jobs.
    for (int first = 0; withKey && first < kOwners; first += 100) {
      std::vector<std::string> ids;
      for (int o = first; o < first + 100; ++o) ids.push_back(OwnerId(o));
      jobs.push_back({workshop::SummariesAddress(world.space.steam.webApi, kKey, ids), nullptr});
    }
    double floorMs = RequestsAloneMs(world.window, jobs);
    // Without a key there is one paced profile request per owner, so the floor adds the 1,999
    // pauses between 2,000 requests: 1,999 × 20 = 39,980 ms.
    if (!withKey) floorMs += static_cast<double>((kOwners - 1) * kIntervalMs);
    std::printf(
        "%s: %8.0f ms, %s %6.0f ms: %.2fx  details requests %d, summaries requests %d, profile "
        "requests %d, refusals %d, authors filled %d of %d%s\n",
        withKey ? "with a key   " : "without a key", ms,
        withKey ? "the API requests alone" : "API requests alone + pacing floor", floorMs, ms / floorMs,
        details, summaries, profiles, world.steam.Refusals(), world.WithAuthor(), kMods,
        withKey ? ""
                : (timeLeftShown ? ", the progress line says how long is left" : ", NO time left shown"));
    if (withKey) {
      std::printf("%-44s %9.0f ms  (records written, names filled: the time beyond the answers)\n",
                  "with a key, work beyond the API requests", ms - floorMs);
    }
    std::printf("%-44s %9.2fx  (target %s)\n",
                withKey ? "with a key / API requests alone" : "without / API alone + pacing floor",
                ms / floorMs,
                withKey ? "<= 1.2, details <= 100, summaries 20, profiles 0" : "<= 1.05, profiles 2000");
  }
}

// The tree has 1 top collection, 50 in the middle and 500 leaves of 10 mods each, so item ends at
// 5,000 and mods 0 to 4,999 are selected.
void Collection() {
  World world;
  // Three levels: the collection, 50 collections in it, 10 in each of those, 10 mods in each of the 500.
  std::vector<std::pair<std::string, int>> top;
  int item = 0;
  std::vector<workshop::FetchPool::Job> jobs;
  const std::string address = workshop::CollectionsAddress(world.space.steam.webApi);
  // The floor has one request per level: the top id, all 50 middle ids in one form, and the 500
  // leaves in 5 forms of 100, making 7 jobs.
  jobs.push_back({address, nullptr, -1, workshop::CollectionsForm({"7000000000"})});
  std::vector<std::string> second;
  std::vector<std::string> third;
  for (int a = 0; a < 50; ++a) {
    const std::string middle = std::to_string(7000001000ull + a);
    top.push_back({middle, 2});
    second.push_back(middle);
    std::vector<std::pair<std::string, int>> children;
    for (int b = 0; b < 10; ++b) {
      const std::string leaf = std::to_string(7000100000ull + a * 10 + b);
      children.push_back({leaf, 2});
      third.push_back(leaf);
      std::vector<std::pair<std::string, int>> mods;
      for (int c = 0; c < 10; ++c) mods.push_back({ItemId(item++), 0});
      world.steam.AddCollection(leaf, mods);
    }
    world.steam.AddCollection(middle, children);
  }
  world.steam.AddCollection("7000000000", top);
  jobs.push_back({address, nullptr, -1, workshop::CollectionsForm(second)});
  // third holds exactly 500 ids, a multiple of 100, so first + 100 never runs past its end.
  for (size_t first = 0; first < third.size(); first += 100) {
    jobs.push_back(
        {address, nullptr, -1,
         workshop::CollectionsForm(std::vector<std::string>(
             third.begin() + static_cast<long>(first), third.begin() + static_cast<long>(first + 100)))});
  }
  // The floor is measured on this world's window before the selection runs.
  const double aloneMs = RequestsAloneMs(world.window, jobs);
  // The top collection's id is supplied as the answer to the text the selection asks for.
  world.window.AnswerAskText("7000000000");
  const auto start = Clock::now();
  workshop::SelectCollectionMods(world.space);
  const double ms = MsSince(start) - world.window.summaryPausesMs;
  std::printf("collection of 3 levels, %d mods: %.0f ms, its %zu requests alone %.0f ms, %d rows selected\n",
              item, ms, jobs.size(), aloneMs, world.list.SelectedCount());
  std::printf("%-44s %9.0f ms  (target < 1000)\n", "selected, beside the API's answer time", ms - aloneMs);

  // The export's save-file prompt is answered with list.csv in the program folder.
  world.window.AnswerPickSaveFile(quorvane::text::JoinPath(world.program.text(), "list.csv"));
  const auto exportStart = Clock::now();
  quorvane::copy::ExportCheckedList(world.space);
  std::printf("%-44s %9.0f ms  (target < 1000)\n", "export of 10,000 rows", MsSince(exportStart));
}

}  // namespace

// The two benches run in turn, each on its own World, and the process's peak RSS over both is
// printed last.
int main() {
  std::printf(
      "%d mods of %d owners, the Workshop host allowing one request per %lld ms, the Web API answering "
      "after %d ms\n",
      kMods, kOwners, kIntervalMs, kApiAnswerMs);
  BatchWithAndWithoutKey();
  Collection();
  std::printf("%-44s %9ld MB\n", "peak RSS", quorvane::bench::PeakRssMb());
  return 0;
}
