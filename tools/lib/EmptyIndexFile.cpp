#include "EmptyIndexFile.h"

#include <filesystem>
#include <system_error>

#include "ProgramFolder.h"
#include "index/ModIndexSchema.h"
#include "index/Sqlite.h"

namespace quorvane::index {

namespace fs = std::filesystem;

bool CreateEmptyIndexFile(const std::string& nativePath, std::string* error) {
  const fs::path path = fs::u8path(nativePath);
  // An empty file is an empty database to SQLite; creating it first and exclusively means a file that
  // appears at the path meanwhile is never written into.
  if (!WriteNewFile(path, "", error)) return false;
  sqlite3* db = nullptr;
  std::string reason;
  bool made = sqlite3_open_v2(nativePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  if (!made) reason = db ? sqlite3_errmsg(db) : "out of memory";
  made = made && sql::Execute(db, schema::CreateSql().c_str(), &reason);
  sqlite3_close_v2(db);
  if (!made) {
    std::error_code ignored;
    fs::remove(path, ignored);
    if (error) *error = "cannot write the index file " + nativePath + ": " + reason;
  }
  return made;
}

}  // namespace quorvane::index
