#include "index/WriteGroup.h"

#include <chrono>

#include "index/ModIndex.h"

namespace quorvane::index {
namespace {

// How long a write group may stay open: what a crash can lose, and how long a second instance waits.
constexpr long long kWriteGroupMs = 100;

long long SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WriteGroup::WriteGroup(ModIndex& table) : table_(table) {
  open_ = table_.BeginWriteGroup();
  openedAtMs_ = SteadyMs();
}

WriteGroup::~WriteGroup() {
  Commit();
}

bool WriteGroup::BetweenRecords() {
  if (!open_ || SteadyMs() - openedAtMs_ < kWriteGroupMs) return true;
  const bool committed = table_.CommitWriteGroup();
  open_ = committed && table_.BeginWriteGroup();
  openedAtMs_ = SteadyMs();
  return committed;
}

bool WriteGroup::Commit() {
  const bool committed = !open_ || table_.CommitWriteGroup();
  open_ = false;
  return committed;
}

}  // namespace quorvane::index
