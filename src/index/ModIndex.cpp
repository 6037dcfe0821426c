#include "index/ModIndex.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <system_error>

#include "index/IndexFileCheck.h"
#include "index/ModIndexSchema.h"
#include "index/Sqlite.h"
#include "text/Encoding.h"

namespace quorvane::index {
namespace {

namespace fs = std::filesystem;
using sql::Execute;
using sql::Statement;
using sql::Step;

// How long a write waits for another instance that holds the file's write lock.
constexpr int kBusyTimeoutMs = 3000;

}  // namespace

struct ModIndex::Impl {
  sqlite3* db = nullptr;
  fs::path identity;
  FileIdentity file;
  // The write-ahead log this connection writes, told from one another instance may make later.
  std::optional<FileIdentity> log;
  std::string lastError;
  long long current = 1;
  // The fields of the current record, read once per record so that a walk costs one lookup per record.
  std::optional<Record> row;

  Statement count;
  Statement goTo;
  Statement read;
  Statement add;
  Statement clear;
  Statement byId;
  Statement bySerial;
  Statement ownerName;
  Statement rememberOwner;
  bool ownersTableMade = false;
  std::array<Statement, kFieldCount> write;
  // Multi-field writes, by the mask of the fields they set.
  std::map<unsigned, Statement> writeMany;

  ~Impl() { Close(); }

  void Close() {
    count.Release();
    goTo.Release();
    read.Release();
    add.Release();
    clear.Release();
    byId.Release();
    bySerial.Release();
    ownerName.Release();
    rememberOwner.Release();
    ownersTableMade = false;
    for (Statement& statement : write) statement.Release();
    writeMany.clear();
    // Closing with a transaction open would roll back a write group.
    if (db && !sqlite3_get_autocommit(db)) Execute(db, "COMMIT", nullptr);
    // Another file at the name, not merely none: a file moved away may come back and need its log.
    const auto now = IdentityOfFile(identity);
    const bool replaced = db && now && *now != file;
    if (db) sqlite3_close_v2(db);
    // SQLite keeps the log of a file that was replaced while open; left there, it would be replayed into
    // the file that now bears the name.
    if (replaced && log && IdentityOfFile(LogPath(identity)) == log) {
      std::error_code ignored;
      fs::remove(LogPath(identity), ignored);
      fs::remove(fs::path(identity) += "-shm", ignored);
    }
    log.reset();
    db = nullptr;
    identity.clear();
    current = 1;
    row.reset();
  }

  long long Count() {
    if (!db) return 0;
    sqlite3_stmt* statement = count.Prepare(db, schema::CountSql);
    Step step(statement);
    return step.HasRow() ? sqlite3_column_int64(statement, 0) : 0;
  }

  // Positions on record n, clamped, and reads it, in one statement: a walk then costs one lookup (and
  // one read transaction) per record. A change by another instance shows at the next go to.
  void GoTo(long long n) {
    sqlite3_stmt* statement = goTo.Prepare(db, schema::GoToSql);
    if (!statement) return;
    sqlite3_bind_int64(statement, 1, n);
    Step step(statement);
    row.reset();
    if (!step.HasRow()) return;
    const long long count = sqlite3_column_int64(statement, 0);
    current = std::max(1LL, std::min(n, count));
    Record values;
    for (int k = 1; k <= kFieldCount; ++k) values[k - 1] = CellValue(statement, k, k);
    row = std::move(values);
  }

  void MoveTo(long long record) {
    if (record != current) row.reset();
    current = record;
  }

  const Record* CurrentRow(ModIndex& table) {
    if (!row) row = table.ReadRecord(current);
    return row ? &*row : nullptr;
  }

  // Still the file that was opened: a file deleted or replaced by another one since takes no write.
  bool FileStillThere() const { return IdentityOfFile(identity) == file; }
};

ModIndex::ModIndex() : impl_(std::make_unique<Impl>()) {}
ModIndex::~ModIndex() = default;

OpenResult ModIndex::Open(const Text& path) {
  const fs::path native = text::ToNativePath(path);
  const fs::path identity = Identity(native);
  if (impl_->db && identity == impl_->identity) {
    if (impl_->FileStillThere()) return OpenResult::kAlreadyOpen;
    // Replaced or removed since it was opened: what is there now is examined afresh.
    impl_->Close();
  }

  std::error_code error;
  const fs::file_status status = fs::status(native, error);
  if (!fs::exists(status)) {
    impl_->lastError = text::Gbk("索引文件不存在");
    return OpenResult::kMissing;
  }
  if (!fs::is_regular_file(status)) {
    impl_->lastError = text::Gbk("索引文件的位置上不是一个文件");
    return OpenResult::kNotAnIndex;
  }
  std::string reason;
  bool ours = CheckIndexFile(native, &reason);
  sqlite3* db = nullptr;
  if (ours && sqlite3_open_v2(sql::Utf8Path(native).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                              nullptr) != SQLITE_OK) {
    reason = text::Gbk("索引文件打不开");
    ours = false;
  }
  if (!ours) {
    sqlite3_close_v2(db);
    impl_->lastError = reason;
    return OpenResult::kNotAnIndex;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Only now that the file is known to be ours may anything be written to it.
  Execute(db, "PRAGMA journal_mode=WAL", nullptr);
  Execute(db, "PRAGMA synchronous=NORMAL", nullptr);
  // A read makes SQLite open (or create) the log, whose identity is then known.
  Execute(db, "SELECT count(*) FROM sqlite_master", nullptr);

  impl_->Close();
  impl_->db = db;
  impl_->identity = identity;
  impl_->file = IdentityOfFile(native).value_or(FileIdentity{});
  impl_->log = IdentityOfFile(LogPath(identity));
  impl_->lastError.clear();
  return OpenResult::kOpened;
}

bool ModIndex::IsOpen() const {
  return impl_->db != nullptr;
}

const std::string& ModIndex::LastError() const {
  return impl_->lastError;
}

void ModIndex::CloseAll() {
  impl_->Close();
}

int ModIndex::RecordCount() {
  return static_cast<int>(impl_->Count());
}

void ModIndex::GoTo(long long n) {
  if (!impl_->db) return;
  impl_->GoTo(n);
}

int ModIndex::CurrentRecord() const {
  return static_cast<int>(impl_->current);
}

Value ModIndex::ReadField(int k) {
  if (k < 1 || k > kFieldCount) return Text();
  const auto* row = impl_->CurrentRow(*this);
  return row ? (*row)[k - 1] : EmptyValue(k);
}

Value ModIndex::ReadField(const Text& name) {
  for (int k = 1; k <= kFieldCount; ++k) {
    if (SameName(name, schema::FieldNameGbk(k))) return ReadField(k);
  }
  return Text();
}

Text ModIndex::ReadText(int k) {
  return FieldText(ReadField(k));
}

bool ModIndex::ReadBool(int k) {
  return AsBool(ReadField(k));
}

std::optional<Record> ModIndex::ReadRecord(long long record) {
  if (!impl_->db) return std::nullopt;
  sqlite3_stmt* statement = impl_->read.Prepare(impl_->db, schema::SelectRowSql);
  if (!statement) return std::nullopt;
  sqlite3_bind_int64(statement, 1, record);
  Step step(statement);
  if (!step.HasRow()) return std::nullopt;
  Record fields;
  for (int k = 1; k <= kFieldCount; ++k) fields[k - 1] = CellValue(statement, k - 1, k);
  return fields;
}

bool ModIndex::WriteField(int k, const Value& value) {
  if (!impl_->db || k < 1 || k > kFieldCount) return false;
  const std::optional<Value> converted = ConvertForField(k, value);
  if (!converted || !impl_->FileStillThere()) return false;
  sqlite3_stmt* statement = impl_->write[k - 1].Prepare(impl_->db, [k] { return schema::UpdateFieldSql(k); });
  if (!statement || !BindValue(statement, 1, *converted)) return false;
  sqlite3_bind_int64(statement, 2, impl_->current);
  Step step(statement);
  if (!step.Done() || sqlite3_changes(impl_->db) != 1) return false;
  if (impl_->row) (*impl_->row)[k - 1] = *converted;
  return true;
}

bool ModIndex::WriteFields(long long record, const std::vector<FieldValue>& fields) {
  if (!impl_->db || fields.empty()) return false;
  unsigned mask = 0;
  std::array<std::optional<Value>, kFieldCount> converted;
  for (const auto& [k, value] : fields) {
    if (k < 1 || k > kFieldCount) return false;
    converted[k - 1] = ConvertForField(k, value);
    if (!converted[k - 1]) return false;
    mask |= 1u << (k - 1);
  }
  if (!impl_->FileStillThere()) return false;
  sqlite3_stmt* statement =
      impl_->writeMany[mask].Prepare(impl_->db, [mask] { return schema::UpdateFieldsSql(mask); });
  if (!statement) return false;
  int parameter = 0;
  for (int k = 1; k <= kFieldCount; ++k) {
    if (converted[k - 1] && !BindValue(statement, ++parameter, *converted[k - 1])) return false;
  }
  sqlite3_bind_int64(statement, parameter + 1, record);
  Step step(statement);
  if (!step.Done() || sqlite3_changes(impl_->db) != 1) return false;
  if (impl_->row && impl_->current == record) {
    for (int k = 1; k <= kFieldCount; ++k) {
      if (converted[k - 1]) (*impl_->row)[k - 1] = std::move(*converted[k - 1]);
    }
  }
  return true;
}

void ModIndex::ForEachRecord(const std::function<void(long long record, const Record& fields)>& visit) {
  if (!impl_->db) return;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(impl_->db, schema::SelectAllSql().c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return;
  }
  Record fields;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int k = 1; k <= kFieldCount; ++k) fields[k - 1] = CellValue(statement, k, k);
    visit(sqlite3_column_int64(statement, 0), fields);
  }
  sqlite3_finalize(statement);
}

bool ModIndex::BeginWriteGroup() {
  if (!impl_->db || !sqlite3_get_autocommit(impl_->db)) return false;
  // IMMEDIATE takes the write lock now, so a second instance cannot turn this into a deadlock later.
  return Execute(impl_->db, "BEGIN IMMEDIATE", nullptr);
}

bool ModIndex::CommitWriteGroup() {
  if (!impl_->db || sqlite3_get_autocommit(impl_->db)) return false;
  if (Execute(impl_->db, "COMMIT", nullptr)) return true;
  // A commit that failed (a full disk) may leave the transaction open; what it held is given up, so that
  // the table reads as what is stored.
  if (!sqlite3_get_autocommit(impl_->db)) Execute(impl_->db, "ROLLBACK", nullptr);
  impl_->row.reset();
  return false;
}

bool ModIndex::AddRecord(long long serial, const Text& id) {
  if (!impl_->db || !impl_->FileStillThere()) return false;
  sqlite3_stmt* statement = impl_->add.Prepare(impl_->db, schema::AppendSql);
  if (!statement) return false;
  sqlite3_bind_int64(statement, 1, serial);
  BindText(statement, 2, id);
  Step step(statement);
  if (!step.Done()) return false;
  impl_->MoveTo(sqlite3_last_insert_rowid(impl_->db));
  return true;
}

bool ModIndex::Clear() {
  if (!impl_->db || !impl_->FileStillThere()) return false;
  Step step(impl_->clear.Prepare(impl_->db, schema::ClearSql));
  impl_->row.reset();
  impl_->current = 1;
  return step.Done();
}

bool ModIndex::Find(const std::function<bool()>& condition) {
  if (!impl_->db) return false;
  const long long count = impl_->Count();
  const long long before = impl_->current;
  if (count == 0 || before > count) return false;
  for (long long r = before; r <= count; ++r) {
    impl_->MoveTo(r);
    if (condition()) return true;
  }
  impl_->MoveTo(before);
  return false;
}

std::optional<Text> ModIndex::OwnerName(const std::string& steamId) {
  if (!impl_->db) return std::nullopt;
  sqlite3_stmt* statement =
      impl_->ownerName.Prepare(impl_->db, [] { return std::string(schema::OwnerNameSql); });
  if (!statement) return std::nullopt;  // no owner remembered in this file yet
  sqlite3_bind_text(statement, 1, steamId.data(), static_cast<int>(steamId.size()), SQLITE_TRANSIENT);
  Step step(statement);
  if (!step.HasRow()) return std::nullopt;
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
  return Text(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
}

bool ModIndex::RememberOwner(const std::string& steamId, const Text& name) {
  if (!impl_->db || !impl_->FileStillThere()) return false;
  if (!impl_->ownersTableMade) {
    if (!Execute(impl_->db, schema::OwnersTableSql, nullptr)) return false;
    impl_->ownersTableMade = true;
    // A lookup prepared before the table existed failed; it is prepared again at its next use.
    impl_->ownerName.Release();
  }
  sqlite3_stmt* statement =
      impl_->rememberOwner.Prepare(impl_->db, [] { return std::string(schema::RememberOwnerSql); });
  if (!statement) return false;
  sqlite3_bind_text(statement, 1, steamId.data(), static_cast<int>(steamId.size()), SQLITE_TRANSIENT);
  BindText(statement, 2, name);
  Step step(statement);
  return step.Done();
}

namespace {

// Makes the record a lookup found current, or record 1 when it found none.
bool SettleLookup(ModIndex& table, sqlite3_stmt* statement) {
  long long found = 0;
  {
    Step step(statement);
    if (step.HasRow()) found = sqlite3_column_int64(statement, 0);
  }
  table.GoTo(found > 0 ? found : 1);
  return found > 0;
}

}  // namespace

bool ModIndex::FindById(const Text& id) {
  if (!impl_->db) return false;
  sqlite3_stmt* statement = impl_->byId.Prepare(impl_->db, schema::FindByIdSql);
  if (!statement) return false;
  BindText(statement, 1, id);
  return SettleLookup(*this, statement);
}

bool ModIndex::FindBySerial(double serial) {
  if (!impl_->db || std::isnan(serial)) return false;
  sqlite3_stmt* statement = impl_->bySerial.Prepare(impl_->db, schema::FindBySerialSql);
  if (!statement) return false;
  sqlite3_bind_double(statement, 1, serial - 1e-7);
  sqlite3_bind_double(statement, 2, serial + 1e-7);
  return SettleLookup(*this, statement);
}

}  // namespace quorvane::index
