// The index table CSLmod.edb: one table of 14 typed fields, records numbered from 1, read and written by
// record number. Stored in SQLite (rowid = record number, kept dense 1..n). The current record of the
// older walk (go to, read field) remains for the lookups and the tests that step through a table.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "index/FieldValues.h"
#include "index/Fields.h"
#include "index/WriteGroup.h"
#include "text/Text.h"

namespace quorvane::index {

// A record's fields, field k at [k - 1].
using Record = std::array<Value, kFieldCount>;
inline Text TextOf(const Record& record, int k) {
  return FieldText(record[static_cast<size_t>(k - 1)]);
}
inline bool BoolOf(const Record& record, int k) {
  return AsBool(record[static_cast<size_t>(k - 1)]);
}

// Why an open failed.
enum class OpenResult { kOpened, kAlreadyOpen, kMissing, kNotAnIndex };

class ModIndex {
 public:
  ModIndex();
  ~ModIndex();
  ModIndex(const ModIndex&) = delete;
  ModIndex& operator=(const ModIndex&) = delete;

  // Opens the file, makes it current with record 1 current. A path already open is not opened again: the
  // open table stays current, on the record it was on. A missing file or one that is not an index (corrupt,
  // foreign, wrong fields) fails, untouched, and leaves no current table when none was open.
  OpenResult Open(const Text& path);
  bool IsOpen() const;
  // After a failed open: what was wrong, for a message.
  const std::string& LastError() const;
  void CloseAll();

  // 0 without a current table.
  int RecordCount();
  // Clamped to 1..count; in an empty table the position is that of record 1, which holds no record.
  void GoTo(long long n);
  void GoToFirst() { GoTo(1); }
  int CurrentRecord() const;

  // The value of field k (1..14) of the current record; the empty value of its type (empty text, 0,
  // false) where the position holds no record or there is no current table.
  Value ReadField(int k);
  // By field name, letter case ignored; an unknown name reads as the empty text.
  Value ReadField(const Text& name);
  // Typed reads of the same.
  Text ReadText(int k);
  bool ReadBool(int k);

  // Replaces field k of the current record. A number of the other number type is converted; any other
  // type mismatch is not written. Answers whether it was written.
  bool WriteField(int k, const Value& value);

  // Record `record` as one value, whichever record is current; nothing where there is no such record or
  // no open table. An operation reads its records this way, so that nothing another handler does between
  // two of its reads can move what it reads.
  std::optional<Record> ReadRecord(long long record);

  // Replaces several fields of record `record` in one statement, whichever record is current: all of
  // them or, when one of them does not fit its field's type or the record does not exist, none.
  using FieldValue = std::pair<int, Value>;
  bool WriteFields(long long record, const std::vector<FieldValue>& fields);

  // Writes that follow go into one transaction until CommitWriteGroup or CloseAll. A commit costs a lock
  // round and a journal write, so committing every write made a 20,000-folder index take seconds; long
  // operations commit a group between records (see WriteGroup), so a crash loses at most the last group
  // and never part of a record. Answers false (and writes stay single commits) when the table is busy.
  bool BeginWriteGroup();
  bool CommitWriteGroup();

  // Every record in order, in one pass and one read transaction: what a walk of go to and read field over
  // all records gives, at the cost of one scan. The current record is left as it was.
  void ForEachRecord(const std::function<void(long long record, const Record& fields)>& visit);

  // Appends (serial, id) with every other field empty; it becomes current.
  bool AddRecord(long long serial, const Text& id);
  // Deletes every record; false when the table took no write.
  bool Clear();

  // Tests condition on the records from the current one to the last, each current while it is tested.
  // Stops at the first that holds (it stays current, true); otherwise the record current before is current
  // again (false). False at once in an empty table or past the end.
  bool Find(const std::function<bool()>& condition);

  // The display names of Workshop owners by SteamID64, kept in the file in a table beside the records (made
  // at the first name remembered; a file without it reads as knowing no one). New index and append leave
  // them, so an owner is asked about once.
  std::optional<Text> OwnerName(const std::string& steamId);
  bool RememberOwner(const std::string& steamId, const Text& name);

  // Index lookups with the result a find from record 1 would give: the first record whose 编码 equals id
  // byte for byte, or whose 序号 is within 1e-7 of serial. They make that record current and answer true;
  // otherwise record 1 is current and they answer false.
  bool FindById(const Text& id);
  bool FindBySerial(double serial);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::index
