// A field's value with its type, and how values meet the stored cells.
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "index/Fields.h"
#include "text/Text.h"

struct sqlite3_stmt;

namespace quorvane::index {

using text::Text;

// A field value with its type. Integer and Float are the number types.
using Value = std::variant<long long, double, Text, bool>;

// The text a value shows in the list and in log lines: texts as they are, "真"/"假", integers in decimal,
// floating point as "%.13g".
Text FieldText(const Value& value);

// The value a record that is not there reads as: the empty text, 0 or false.
Value EmptyValue(int k);
// A boolean field's value; numbers other than 0 are true, anything else false.
bool AsBool(const Value& value);
// A cell as field k's type, whatever another program may have stored in it.
Value CellValue(sqlite3_stmt* row, int column, int k);
// What a value becomes in field k, or nothing when the types do not meet.
std::optional<Value> ConvertForField(int k, const Value& value);
void BindText(sqlite3_stmt* statement, int index, const Text& text);
bool BindValue(sqlite3_stmt* statement, int index, const Value& value);
// Letter case of A to Z ignored, as field names are looked up.
bool SameName(std::string_view a, std::string_view b);

}  // namespace quorvane::index
