/*
 * Thin helpers over the SQLite C API: running SQL that answers no rows, reading one integer from a
 * one-row statement, turning a path into UTF-8, and building a URI that opens a file read-only and
 * immutable.
 */
#include "index/Sqlite.h"

#include <cstdio>

#include "text/Encoding.h"

namespace quorvane::index::sql {

namespace fs = std::filesystem;

bool Execute(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // Here error may be null; IntegerPragma below writes to error without a check, so its callers
  // must always pass one.
  if (error) *error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

std::optional<long long> IntegerPragma(sqlite3* db, const char* sql, std::string* error) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(db);
    // After a failed prepare the statement is null, and finalizing a null statement does nothing
    // in SQLite.
    sqlite3_finalize(statement);
    return std::nullopt;
  }
  std::optional<long long> value;
  const int rc = sqlite3_step(statement);
  // Only column 0 of the first row is read; a statement that answers no row leaves the value empty
  // and puts SQLite's message in error.
  if (rc == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  } else {
    *error = sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  return value;
}

std::string Utf8Path(const fs::path& path) {
  return text::NativeToUtf8(path);
}

std::string ImmutableUri(const std::string& utf8Path) {
  std::string uri = "file:";
  for (unsigned char c : utf8Path) {
    // Escapes %, ?, # and control bytes as %XX, so "a#b" becomes "file:a%23b?immutable=1"; bytes
    // of 0x80 and above pass through unchanged.
    if (c == '%' || c == '?' || c == '#' || c < 0x20) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?immutable=1";
}

}  // namespace quorvane::index::sql
