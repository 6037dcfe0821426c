// The write group of one long operation: open while it lives, committed between records once it has been
// open a while, and before the operation's final pause.
#pragma once

namespace quorvane::index {

class ModIndex;

class WriteGroup {
 public:
  explicit WriteGroup(ModIndex& table);
  ~WriteGroup();
  WriteGroup(const WriteGroup&) = delete;
  WriteGroup& operator=(const WriteGroup&) = delete;

  // Call between two records.
  void BetweenRecords();
  // Commits what was written; nothing is grouped afterwards.
  void Commit();

 private:
  ModIndex& table_;
  bool open_ = false;
  long long openedAtMs_ = 0;
};

}  // namespace quorvane::index
