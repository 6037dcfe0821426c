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

  // Call between two records. False when a commit due now failed: what the group held is not in the table.
  bool BetweenRecords();
  // Commits what was written; nothing is grouped afterwards. False when the commit failed.
  bool Commit();

 private:
  ModIndex& table_;
  bool open_ = false;
  long long openedAtMs_ = 0;
};

}  // namespace quorvane::index
