// Names the work a long operation does between two runs of the window's events, so that a benchmark can
// tell what held the event loop up. Costs one test of a pointer when nobody listens.
#pragma once

#include <chrono>

namespace quorvane::window {

// Told of each named piece of work once it ends, with how long it took.
using WorkListener = void (*)(const char* what, double ms);
void ListenToWork(WorkListener listener);
WorkListener CurrentWorkListener();

class WorkSpan {
 public:
  explicit WorkSpan(const char* what) : what_(what), listener_(CurrentWorkListener()) {
    if (listener_) start_ = std::chrono::steady_clock::now();
  }
  ~WorkSpan() {
    if (listener_)
      listener_(what_,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count());
  }
  WorkSpan(const WorkSpan&) = delete;
  WorkSpan& operator=(const WorkSpan&) = delete;

 private:
  const char* what_;
  WorkListener listener_;
  std::chrono::steady_clock::time_point start_{};
};

}  // namespace quorvane::window
