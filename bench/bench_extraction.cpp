// Extraction at scale: ExtractModInfo and then ExtractPreviewAddresses over 5,000 stored pages, beside `cat`
// of the same files with a warm cache, measured in the same run: once in the older layout (about 150 KB,
// markers near the end), once in today's (about 110 KB); each the median of three rounds. The window double's
// pauses return at once, so the times are work only.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "EmptyIndexFile.h"
#include "FakeModList.h"
#include "FakeWindow.h"
#include "TempDir.h"
#include "WorkshopPages.h"
#include "workshop/ModInfo.h"
#include "workshop/PreviewAddress.h"

namespace {

namespace fs = std::filesystem;
using quorvane::bench::Clock;
using quorvane::index::ModIndex;
using quorvane::index::Workspace;
using quorvane::testing::FakeModList;
using quorvane::testing::FakeWindow;
using quorvane::testing::TempDir;
using quorvane::window::Control;

using quorvane::bench::MsSince;
using quorvane::bench::PeakRssMb;

// About 150 KB of markup, many tags per line, with the blocks the steps look for near the end.
std::string MakePage(int n) {
  quorvane::testing::OlderPage page{"Mod number " + std::to_string(n), "Author " + std::to_string(n % 97), "",
                                    "https://images.example/ugc/" + std::to_string(n) + "/ABCDEF/"};
  for (int i = 0; i < 40; ++i) page.description += "A line of the description.<br>";
  page.fillTo = 148 * 1024;
  return page.Html();
}

// Extraction over kPages pages made by makePage, beside cat of the same files, in three rounds on a fresh
// table each: this machine's times wander by a third from one run to the next, so the median is given.
void Measure(const char* layout, const std::function<std::string(int)>& makePage) {
  constexpr int kPages = 5'000;
  constexpr int kRounds = 3;
  TempDir program;
  TempDir workshop;
  auto start = Clock::now();
  std::string listFile = (workshop.path() / "pages.txt").string();
  std::ofstream names(listFile);
  std::size_t bytes = 0;
  for (int r = 1; r <= kPages; ++r) {
    const std::string id = std::to_string(100000 + r);
    const std::string page = makePage(r);
    bytes += page.size();
    workshop.WriteFile(id + "/" + id + ".info.txt", page);
    names << (workshop.path() / id / (id + ".info.txt")).string() << '\n';
  }
  names.close();
  std::printf("-- %s: %d pages of %zu KB on average, set up in %.0f ms\n", layout, kPages,
              bytes / kPages / 1024, MsSince(start));
  // The pages written back to disk first, so that no round races the kernel's write-back of them.
  if (std::system("sync") != 0) std::printf("!! sync failed\n");
  const std::string cat = "xargs cat < '" + listFile + "' > /dev/null";
  if (std::system(cat.c_str()) != 0) std::printf("!! cat failed\n");  // warms the cache

  std::vector<double> ratios;
  bool filled = true;
  for (int round = 1; round <= kRounds; ++round) {
    const std::filesystem::path tableFile = program.path() / "CSLmod.edb";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(tableFile.string() + suffix);
    quorvane::index::CreateEmptyIndexFile(tableFile.string());
    ModIndex table;
    FakeModList list;
    FakeWindow window;
    Workspace workspace{table, list, window, program.text()};
    window.SetText(Control::WorkshopFolderBox, workshop.text());
    table.Open(workspace.TablePath());
    {
      quorvane::index::WriteGroup group(table);
      for (int r = 1; r <= kPages; ++r) {
        const std::string id = std::to_string(100000 + r);
        table.AddRecord(r, id);
        list.AddRow({std::to_string(r), id});
        group.BetweenRecords();
      }
    }
    table.CloseAll();

    start = Clock::now();
    if (std::system(cat.c_str()) != 0) std::printf("!! cat failed\n");
    const double catMs = MsSince(start);
    start = Clock::now();
    quorvane::workshop::ExtractModInfo(workspace);
    const double infoMs = MsSince(start);
    start = Clock::now();
    quorvane::workshop::ExtractPreviewAddresses(workspace);
    const double previewMs = MsSince(start);

    table.Open(workspace.TablePath());
    table.GoTo(kPages);
    filled = filled && !table.ReadText(quorvane::index::kAuthor).empty() &&
             !table.ReadText(quorvane::index::kName).empty() &&
             !table.ReadText(quorvane::index::kPreviewUrl).empty() &&
             !table.ReadText(quorvane::index::kFirstDescription).empty() &&
             !table.ReadBool(quorvane::index::kInvalid);
    table.CloseAll();
    ratios.push_back((infoMs + previewMs) / catMs);
    std::printf("round %d: ExtractModInfo %6.1f ms, ExtractPreviewAddresses %6.1f ms, cat %6.1f ms: %.2fx\n",
                round, infoMs, previewMs, catMs, ratios.back());
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("%-44s %9.2fx  (target <= 1.3)\n", "both steps / cat, median of 3", ratios[kRounds / 2]);
  std::printf("%-44s %9s\n", "last record filled, every round", filled ? "yes" : "NO");
}

}  // namespace

int main() {
  Measure("older layout", MakePage);
  // Today's layout, about 110 KB: the older markers are absent, so each is looked for over the whole page
  // before today's reader is asked.
  Measure("today's layout", [](int n) {
    quorvane::testing::TodaysPage page{
        "Mod number " + std::to_string(n),
        {"Author " + std::to_string(n % 97) + " &amp; Co", "Helper"},
        "",
        "https://images.steamusercontent.com/ugc/" + std::to_string(n) +
            "/0123456789ABCDEF0123456789ABCDEF01234567/?imw=512&amp;&amp;ima=fit&amp;"
            "impolicy=Letterbox&amp;imcolor=%23000000&amp;letterbox=false"};
    for (int i = 0; i < 40; ++i) page.description += "A line of the description.<br>";
    page.fillTo = 110 * 1024;
    return page.Html();
  });
  std::printf("%-44s %9ld MB\n", "peak RSS", PeakRssMb());
  return 0;
}
