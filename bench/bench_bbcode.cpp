// BBCode of hostile or merely long descriptions: BbCodeToText over 1 MB and 4 MB of each kind, read whole
// and as far as a description is kept, beside a plain copy of the same bytes measured in the same run. The
// time for 4 MB over the time for 1 MB shows whether the reading is linear (about 4) or not (about 16).
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "workshop/BbCode.h"

namespace {

using quorvane::bench::Clock;
using quorvane::bench::MsSince;

std::string Repeated(const std::string& piece, size_t bytes) {
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

// The median of five timings of work.
double MedianMs(const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(MsSince(start));
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

}  // namespace

int main() {
  const struct {
    const char* kind;
    std::string piece;
  } kinds[] = {
      {"unclosed [img] tags", "[img]"},
      {"opening brackets", "["},
      {"a long ordinary description",
       "[h1]Roads[/h1]\n[b]Bold[/b] words, a [url=https://example.com/x]link[/url] and a list:\n"
       "[list][*]one[*]two[/list][img]https://example.com/a.png[/img]\n"},
  };
  constexpr size_t kKept = 8 * 256 * 3 / 2;  // what a description keeps, in UTF-8 bytes at most
  for (const auto& kind : kinds) {
    std::printf("-- %s\n", kind.kind);
    double oneMb = 0;
    for (const size_t bytes : {size_t{1} << 20, size_t{4} << 20}) {
      const std::string text = Repeated(kind.piece, bytes);
      size_t sink = 0;
      const double wholeMs = MedianMs([&] { sink += quorvane::workshop::BbCodeToText(text).size(); });
      const double keptMs = MedianMs([&] { sink += quorvane::workshop::BbCodeToText(text, kKept).size(); });
      const double copyMs = MedianMs([&] { sink += std::string(text).size(); });
      std::printf("%zu MB: whole %8.2f ms (%6.1fx a copy), as far as kept %6.3f ms   [%zu]\n", bytes >> 20,
                  wholeMs, wholeMs / std::max(copyMs, 0.001), keptMs, sink % 10);
      if (oneMb == 0) {
        oneMb = wholeMs;
        std::printf("%-44s %9.2f ms  (target < 50)\n", "1 MB read whole", wholeMs);
      } else {
        std::printf("%-44s %9.2fx  (linear: about 4)\n", "4 MB over 1 MB", wholeMs / std::max(oneMb, 0.001));
      }
    }
  }
  return 0;
}
