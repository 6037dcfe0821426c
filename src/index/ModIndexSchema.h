// The layout of the index file: table, columns, the marks that identify it, and the statements on it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "index/Fields.h"
#include "text/Text.h"

namespace quorvane::index::schema {

using text::Text;

// "QVRN": tells our index files from every other SQLite database.
inline constexpr long long kApplicationId = 0x5156524E;
inline constexpr long long kUserVersion = 1;
inline constexpr const char* kTableName = "mods";

inline std::string Quoted(int k) {
  // Appended piece by piece: GCC 12 warns of overlapping copies in the chain of + at -O2 (a false alarm, but
  // a newcomer's build should show no warning).
  const std::string_view name = FieldNameUtf8(k);
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += '"';
  quoted += name;
  quoted += '"';
  return quoted;
}

// The name of field k as the callers spell it (GBK).
inline const Text& FieldNameGbk(int k) {
  static const std::array<Text, kFieldCount> names = [] {
    std::array<Text, kFieldCount> gbk;
    for (int i = 0; i < kFieldCount; ++i) gbk[i] = text::Gbk(kFieldNames[i].name);
    return gbk;
  }();
  return names[k - 1];
}

inline std::string ColumnList(const std::string& table = "") {
  std::string list;
  for (int k = 1; k <= kFieldCount; ++k) list += (k > 1 ? ", " : "") + table + Quoted(k);
  return list;
}

// Records are numbered densely from 1, so the last rowid is the count, found without a scan.
inline std::string CountSql() {
  return std::string("SELECT max(rowid) FROM ") + kTableName;
}

// 1 when the records are numbered 1..n, as every walk assumes; a damaged table fails to answer instead.
inline std::string DenseSql() {
  return std::string("SELECT count(*) = coalesce(max(rowid), 0) FROM ") + kTableName;
}

inline std::string ClearSql() {
  return std::string("DELETE FROM ") + kTableName;
}

// The count, then the fields of record ?1 clamped to 1..count (NULLs where that position holds none).
inline std::string GoToSql() {
  return "SELECT m.n, " + ColumnList("t.") + " FROM (SELECT coalesce(max(rowid), 0) AS n FROM " + kTableName +
         ") AS m LEFT JOIN " + kTableName + " AS t ON t.rowid = max(1, min(?1, m.n))";
}

inline std::string SelectAllSql() {
  return "SELECT rowid, " + ColumnList() + " FROM " + kTableName + " ORDER BY rowid";
}

inline std::string SelectRowSql() {
  return "SELECT " + ColumnList() + " FROM " + kTableName + " WHERE rowid = ?1";
}

inline std::string UpdateFieldSql(int k) {
  return std::string("UPDATE ") + kTableName + " SET " + Quoted(k) + " = ?1 WHERE rowid = ?2";
}

// The fields whose bits are set in fieldMask (bit k - 1 for field k), in field order, from ?1 on; the
// record is the parameter after them.
inline std::string UpdateFieldsSql(unsigned fieldMask) {
  std::string sets;
  int parameter = 0;
  for (int k = 1; k <= kFieldCount; ++k) {
    if (fieldMask & (1u << (k - 1))) {
      if (parameter++ > 0) sets += ", ";
      sets += Quoted(k) + " = ?" + std::to_string(parameter);
    }
  }
  return std::string("UPDATE ") + kTableName + " SET " + sets + " WHERE rowid = ?" +
         std::to_string(parameter + 1);
}

// One statement, so the next number is taken and used atomically even beside a second instance.
inline std::string AppendSql() {
  std::string values = "coalesce(max(rowid), 0) + 1, ?1, ?2, X'', X'', X'', 0";
  for (int piece = 0; piece < kDescriptionPieces; ++piece) values += ", X''";
  return std::string("INSERT INTO ") + kTableName + " (rowid, " + ColumnList() + ") SELECT " + values +
         " FROM " + kTableName;
}

inline std::string FindByIdSql() {
  return std::string("SELECT min(rowid) FROM ") + kTableName + " WHERE " + Quoted(kItemId) + " = ?1";
}

inline std::string FindBySerialSql() {
  // min(), not ORDER BY rowid: the planner then always takes the index and never a scan in rowid order.
  return std::string("SELECT min(rowid) FROM ") + kTableName + " WHERE " + Quoted(kSerial) +
         " BETWEEN ?1 AND ?2";
}

inline std::string CreateSql() {
  std::string columns;
  for (int k = 1; k <= kFieldCount; ++k) {
    columns += (k > 1 ? ", " : "") + Quoted(k) + " " + std::string(kFieldNames[k - 1].declaredType);
  }
  return "BEGIN; PRAGMA application_id = " + std::to_string(kApplicationId) +
         "; PRAGMA user_version = " + std::to_string(kUserVersion) + "; CREATE TABLE " + kTableName + " (" +
         columns + "); CREATE UNIQUE INDEX mods_by_id ON " + kTableName + " (" + Quoted(kItemId) +
         "); CREATE INDEX mods_by_serial ON " + kTableName + " (" + Quoted(kSerial) + "); COMMIT;";
}

// The owners' display names, beside the records: made at the first name remembered.
inline constexpr const char* OwnersTableSql =
    "CREATE TABLE IF NOT EXISTS owners(steamid TEXT PRIMARY KEY NOT NULL, name BLOB NOT NULL)";
inline constexpr const char* OwnerNameSql = "SELECT name FROM owners WHERE steamid = ?";
inline constexpr const char* RememberOwnerSql = "INSERT OR REPLACE INTO owners(steamid, name) VALUES(?, ?)";

}  // namespace quorvane::index::schema
