// The 14 fields of a record: their numbers, names and stored types, and the list column that shows each.
// Every other place that names a field or a column takes it from here.
#pragma once

#include <array>
#include <string_view>

namespace quorvane::index {

inline constexpr int kFieldCount = 14;
// Field numbers, from 1.
inline constexpr int kSerial = 1;            // 序号, integer
inline constexpr int kItemId = 2;            // 编码, text
inline constexpr int kName = 3;              // 名称, text
inline constexpr int kAuthor = 4;            // 作者, text
inline constexpr int kPreviewUrl = 5;        // 图片地址, text
inline constexpr int kInvalid = 6;           // 是否失效, boolean
inline constexpr int kFirstDescription = 7;  // 描述1 .. 描述8 are fields 7 .. 14, text
inline constexpr int kLastDescription = 14;
inline constexpr int kDescriptionPieces = 8;
inline constexpr int kDescriptionPieceBytes = 256;

struct FieldName {
  std::string_view name;  // UTF-8: the list's header and the stored column's name
  std::string_view declaredType;
};

inline constexpr std::array<FieldName, kFieldCount> kFieldNames = {{
    {"序号", "INTEGER"},
    {"编码", "BLOB"},
    {"名称", "BLOB"},
    {"作者", "BLOB"},
    {"图片地址", "BLOB"},
    {"是否失效", "INTEGER"},
    {"描述1", "BLOB"},
    {"描述2", "BLOB"},
    {"描述3", "BLOB"},
    {"描述4", "BLOB"},
    {"描述5", "BLOB"},
    {"描述6", "BLOB"},
    {"描述7", "BLOB"},
    {"描述8", "BLOB"},
}};

inline constexpr std::string_view FieldNameUtf8(int k) {
  return kFieldNames[static_cast<size_t>(k - 1)].name;
}

// The list mirrors the table: record r is row r - 1 and field k is column k - 1.
inline constexpr int ColumnOf(int field) {
  return field - 1;
}
inline constexpr int RowOf(long long record) {
  return static_cast<int>(record - 1);
}

}  // namespace quorvane::index
