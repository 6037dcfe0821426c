#include "index/IndexFileCheck.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <string_view>
#include <system_error>

#include "index/FieldValues.h"
#include "index/ModIndexSchema.h"
#include "index/Sqlite.h"
#include "text/Encoding.h"

namespace quorvane::index {
namespace {

namespace fs = std::filesystem;

// Reads only: a foreign file must stay exactly as it was.
bool LooksLikeOurIndex(sqlite3* db, std::string* reason) {
  std::string error;
  const auto applicationId = sql::IntegerPragma(db, "PRAGMA application_id", &error);
  if (!applicationId) {
    *reason = text::Gbk("不是数据表文件");
    return false;
  }
  if (*applicationId != schema::kApplicationId) {
    *reason = text::Gbk("不是本程序的索引表");
    return false;
  }
  const auto version = sql::IntegerPragma(db, "PRAGMA user_version", &error);
  if (!version || *version != schema::kUserVersion) {
    *reason = text::Gbk("索引表的版本不认识");
    return false;
  }
  sqlite3_stmt* columns = nullptr;
  const std::string query = std::string("PRAGMA table_info(") + schema::kTableName + ")";
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &columns, nullptr) != SQLITE_OK) {
    *reason = text::Gbk("索引表已损坏");
    return false;
  }
  int count = 0;
  bool fieldsMatch = true;
  while (sqlite3_step(columns) == SQLITE_ROW) {
    if (count < kFieldCount) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns, 1));
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(columns, 2));
      const FieldName& expected = kFieldNames[static_cast<size_t>(count)];
      if (!name || !type || std::string_view(name) != expected.name ||
          !SameName(type, expected.declaredType)) {
        fieldsMatch = false;
      }
    }
    ++count;
  }
  sqlite3_finalize(columns);
  if (count != kFieldCount || !fieldsMatch) {
    *reason = text::Gbk("索引表的字段不是应有的14个");
    return false;
  }
  // Every walk goes to records 1..count; a damaged or edited file whose last record number is not its
  // count would send it through millions of records that are not there.
  const auto dense = sql::IntegerPragma(db, schema::DenseSql().c_str(), &error);
  if (!dense) {
    *reason = text::Gbk("索引表已损坏");
    return false;
  }
  if (*dense != 1) {
    *reason = text::Gbk("索引表的记录没有从1起连续编号");
    return false;
  }
  return true;
}

// The file as it was when its pages were last found sound, so that the full check runs once per state of
// the file rather than at every open (the details pane opens the table at every click).
struct CheckedState {
  fs::path path;
  std::uintmax_t size = 0;
  fs::file_time_type written;
  bool operator==(const CheckedState&) const = default;
};

std::optional<CheckedState> StateOf(const fs::path& path) {
  std::error_code error;
  CheckedState state{path, fs::file_size(path, error), {}};
  if (error) return std::nullopt;
  state.written = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  return state;
}

// A damaged file can carry a sound header and table description and still send a write through millions
// of pages that are not there: its pages are checked before anything may touch it. The header's free-page
// list is checked every time (it is what a write walks); SQLite's page check once per state of the file.
bool WholeAndSound(sqlite3* db, const fs::path& native, std::string* reason) {
  std::string error;
  const auto pages = sql::IntegerPragma(db, "PRAGMA page_count", &error);
  const auto freePages = sql::IntegerPragma(db, "PRAGMA freelist_count", &error);
  if (!pages || !freePages || *freePages < 0 || *freePages >= *pages) {
    *reason = text::Gbk("索引表已损坏");
    return false;
  }
  static std::optional<CheckedState> lastSound;
  const auto state = StateOf(native);
  if (state && lastSound == state) return true;
  sqlite3_stmt* check = nullptr;
  bool sound = false;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
      sqlite3_step(check) == SQLITE_ROW) {
    const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sound = answer && std::string_view(answer) == "ok";
  }
  sqlite3_finalize(check);
  if (!sound) {
    *reason = text::Gbk("索引表已损坏");
    return false;
  }
  lastSound = state;
  return true;
}

}  // namespace

bool CheckIndexFile(const fs::path& native, std::string* reason) {
  sqlite3* check = nullptr;
  const int rc = sqlite3_open_v2(sql::ImmutableUri(sql::Utf8Path(native)).c_str(), &check,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  bool ours = false;
  if (rc != SQLITE_OK) {
    *reason = text::Gbk("索引文件打不开");
  } else {
    ours = LooksLikeOurIndex(check, reason) && WholeAndSound(check, native, reason);
  }
  sqlite3_close_v2(check);
  return ours;
}

fs::path Identity(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

std::optional<FileIdentity> IdentityOfFile(const fs::path& path) {
#ifndef _WIN32
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<unsigned long long>(status.st_dev),
                      static_cast<unsigned long long>(status.st_ino)};
#else
  // The volume's serial number and the file's index on it: a file renamed over the table (which Windows
  // allows while SQLite has it open with sharing) is another file.
  const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(file, &information) != 0;
  ::CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
#endif
}

fs::path LogPath(const fs::path& table) {
  // Appended to the native name: string() would read a Windows name through the ANSI code page.
  return fs::path(table) += "-wal";
}

}  // namespace quorvane::index
