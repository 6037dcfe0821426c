/*
 * One shared listener; each WorkSpan copies it when built, unaffected by later changes.
 */
#include "window/WorkTrace.h"

namespace quorvane::window {
namespace {

WorkListener listener = nullptr;

}  // namespace

void ListenToWork(WorkListener newListener) {
  listener = newListener;
}

WorkListener CurrentWorkListener() {
  return listener;
}

}  // namespace quorvane::window
