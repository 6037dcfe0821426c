// The list columns the searches read, and how far below a found row the scroll reaches first.
#pragma once

#include "index/Fields.h"

namespace quorvane::search {

inline constexpr int kSerialColumn = index::ColumnOf(index::kSerial);
inline constexpr int kItemIdColumn = index::ColumnOf(index::kItemId);
inline constexpr int kNameColumn = index::ColumnOf(index::kName);
inline constexpr int kAuthorColumn = index::ColumnOf(index::kAuthor);
inline constexpr int kInvalidColumn = index::ColumnOf(index::kInvalid);
inline constexpr int kFirstDescriptionColumn = index::ColumnOf(index::kFirstDescription);
inline constexpr int kLastDescriptionColumn = index::ColumnOf(index::kLastDescription);

// Bringing the row this far below into view first leaves the found row at the top of a list that shows
// at most this many rows.
inline constexpr int kScrollLead = 23;

}  // namespace quorvane::search
