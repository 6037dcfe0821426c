// The test window with the wall clock, for the benchmarks that pace requests: its pauses really wait, as the
// program's do. The second a summary stays on screen before its box is hidden is counted apart: it is no
// work.
#pragma once

#include <chrono>
#include <thread>

#include "BenchClock.h"
#include "FakeWindow.h"

namespace quorvane::bench {

inline constexpr int kSummaryPauseMs = 1000;

inline long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

class WallClockWindow : public testing::FakeWindow {
 public:
  void PumpEvents(int ms) override {
    if (ms <= 0) return;
    if (ms == kSummaryPauseMs) summaryPausesMs += ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  long long TickMs() const override { return NowMs(); }
  double summaryPausesMs = 0;
};

}  // namespace quorvane::bench
