/*
 * Converts between the Value variant, SQLite cells and list text, and every choice goes through
 * TypeOf: the serial is an integer, the invalid flag a boolean, and every other field number text.
 * Values read from a row pass through CellValue. Values to be stored go through ConvertForField
 * and then BindValue. FieldText renders any value for display.
 */
#include "index/FieldValues.h"

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <cmath>

#include "text/Encoding.h"

namespace quorvane::index {
namespace {

enum class FieldType { kInteger, kText, kBool };

// Any other number, even one outside 1..14, is treated as text.
FieldType TypeOf(int k) {
  if (k == kSerial) return FieldType::kInteger;
  if (k == kInvalid) return FieldType::kBool;
  return FieldType::kText;
}

}  // namespace

Text FieldText(const Value& value) {
  if (const auto* text = std::get_if<Text>(&value)) return *text;
  if (const auto* flag = std::get_if<bool>(&value)) return text::Gbk(*flag ? "真" : "假");
  if (const auto* integer = std::get_if<long long>(&value)) return text::Decimal(*integer);
  // to_chars, not printf: the window toolkit sets the user's locale, which may write "1,5".
  const double real = std::get<double>(value);
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), real, std::chars_format::general, 13);
  return Text(buffer.data(), result.ptr);
}

bool AsBool(const Value& value) {
  if (const auto* flag = std::get_if<bool>(&value)) return *flag;
  if (const auto* integer = std::get_if<long long>(&value)) return *integer != 0;
  return false;
}

Value EmptyValue(int k) {
  switch (TypeOf(k)) {
    case FieldType::kInteger:
      return 0LL;
    case FieldType::kBool:
      return false;
    case FieldType::kText:
      break;
  }
  return Text();
}

Value CellValue(sqlite3_stmt* row, int column, int k) {
  // The type is asked before the blob read below, because that read may convert the cell and
  // change its reported type.
  const int storage = sqlite3_column_type(row, column);
  switch (TypeOf(k)) {
    case FieldType::kInteger:
      return static_cast<long long>(sqlite3_column_int64(row, column));
    case FieldType::kBool:
      return sqlite3_column_int64(row, column) != 0;
    case FieldType::kText:
      break;
  }
  // A text field takes the cell's bytes as stored, whatever their storage class. A NULL cell, and
  // a zero-length blob whose pointer comes back null, both read as the empty text.
  if (storage == SQLITE_NULL) return Text();
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
  const int size = sqlite3_column_bytes(row, column);
  return bytes ? Text(bytes, static_cast<size_t>(size)) : Text();
}

std::optional<Value> ConvertForField(int k, const Value& value) {
  switch (TypeOf(k)) {
    case FieldType::kInteger:
      if (std::holds_alternative<long long>(value)) return value;
      // For example, 3.9 becomes 3 and -3.9 becomes -3, while NaN, infinities and magnitudes of
      // 9.2e18 or more are refused.
      if (const auto* real = std::get_if<double>(&value)) {
        // Cut toward zero, as a number assigned to an integer is; values no integer can hold are refused.
        if (!std::isfinite(*real) || std::fabs(*real) >= 9.2e18) return std::nullopt;
        return static_cast<long long>(*real);
      }
      return std::nullopt;
    case FieldType::kBool:
      // Types never cross: an integer 1 is not taken as true, and a number is not taken as text.
      if (std::holds_alternative<bool>(value)) return value;
      return std::nullopt;
    case FieldType::kText:
      if (std::holds_alternative<Text>(value)) return value;
      return std::nullopt;
  }
  return std::nullopt;
}

void BindText(sqlite3_stmt* statement, int index, const Text& text) {
  // A zero-length blob, not NULL, so that every text field holds a text.
  sqlite3_bind_blob(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

bool BindValue(sqlite3_stmt* statement, int index, const Value& value) {
  if (const auto* integer = std::get_if<long long>(&value)) {
    return sqlite3_bind_int64(statement, index, *integer) == SQLITE_OK;
  }
  if (const auto* flag = std::get_if<bool>(&value)) {
    return sqlite3_bind_int(statement, index, *flag ? 1 : 0) == SQLITE_OK;
  }
  if (const auto* text = std::get_if<Text>(&value)) {
    BindText(statement, index, *text);
    return true;
  }
  // A double is refused here. No field type keeps one, since ConvertForField turns a double into
  // an integer or refuses it.
  return false;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters fold, so "Blob" matches "BLOB", while the bytes of UTF-8 names must match
    // exactly.
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; };
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace quorvane::index
