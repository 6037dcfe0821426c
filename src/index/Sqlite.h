// The few SQLite helpers the store and the index-file check share.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

namespace quorvane::index::sql {

// A prepared statement that resets itself after every use.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // makeSql is called only for the first use: the statement is kept prepared after that.
  template <typename MakeSql>
  sqlite3_stmt* Prepare(sqlite3* db, MakeSql makeSql) {
    if (!statement_) {
      const std::string sql = makeSql();
      sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    }
    if (statement_) {
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
    }
    return statement_;
  }
  void Release() {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// Runs a statement that answers at most one row and resets it when this goes out of scope.
class Step {
 public:
  explicit Step(sqlite3_stmt* statement) : statement_(statement) {
    result_ = statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE;
  }
  ~Step() {
    if (statement_) sqlite3_reset(statement_);
  }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  bool HasRow() const { return result_ == SQLITE_ROW; }
  bool Done() const { return result_ == SQLITE_DONE; }

 private:
  sqlite3_stmt* statement_;
  int result_;
};

// Runs statements that answer no rows; on failure, SQLite's message goes to error when given.
bool Execute(sqlite3* db, const char* sql, std::string* error);
// The one integer a statement answers (a pragma), or nothing with SQLite's message in error.
std::optional<long long> IntegerPragma(sqlite3* db, const char* sql, std::string* error);
std::string Utf8Path(const std::filesystem::path& path);
// A URI that opens the file read-only and as immutable: SQLite then neither takes locks nor creates, reads
// or replays a -wal file beside it, so a check of a file that may not be ours cannot change it, even when
// a write-ahead log of an earlier file of that name lies beside it.
std::string ImmutableUri(const std::string& utf8Path);

}  // namespace quorvane::index::sql
