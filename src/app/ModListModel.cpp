/*
 * Holds the mod list compactly for the list views. The first kShortColumns columns of all rows
 * share one byte buffer per column, each row holding a slot into it. A row's description columns
 * sit back to back in one string with their end offsets, and check marks live in a separate array.
 * Rows added by Append stay invisible until Publish announces them, and changes to announced rows
 * gather in one dirty span that Publish reports in a single dataChanged.
 */
#include "app/ModListModel.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/QtText.h"
#include "index/Fields.h"

namespace quorvane::app {
int ModListModel::Append(const Text& column0) {
  // The new row is not published: rowCount and data ignore it until Publish.
  rows_.emplace_back();
  checks_.push_back(0);
  SetShortCell(Count() - 1, 0, column0);
  return Count() - 1;
}

void ModListModel::SetCell(int row, int column, std::string_view value) {
  if (!Exists(row) || column < 0 || column >= window::kColumnCount) return;
  if (column < kShortColumns) {
    SetShortCell(row, column, value);
  } else {
    Row& target = rows_[row];
    const int description = column - kShortColumns;
    // Only this description and later ones move. Example: description 1 from 5 to 9 set to 6 bytes
    // gives delta +2, so ends[1] goes from 9 to 11 and each later end grows by 2, while earlier
    // ends stay.
    const uint32_t begin = target.Begin(description);
    const uint32_t oldLength = target.ends[description] - begin;
    target.descriptions.replace(begin, oldLength, value);
    const auto delta = static_cast<int64_t>(value.size()) - static_cast<int64_t>(oldLength);
    for (int d = description; d < kDescriptionColumns; ++d)
      target.ends[d] = static_cast<uint32_t>(target.ends[d] + delta);
  }
  MarkDirty(row);
}

void ModListModel::SetShortCell(int row, int column, std::string_view value) {
  ColumnStore& store = columns_[column];
  Slot& slot = rows_[row].cells[column];
  // A value within the slot's room is written in place and keeps that room, so shrinking never
  // moves a cell.
  if (value.size() > slot.room) {
    // Example: in a 100-byte buffer, a slot at 10 with room 4 taking 6 bytes has its 4 bytes
    // counted unused and moves to 100, the buffer growing to 106; a slot at 96 with room 4 is last
    // and just grows the buffer to 102.
    const bool last = slot.offset + slot.room == store.bytes.size();
    if (!last) {
      store.unused += slot.room;
      slot.offset = store.bytes.size();
      slot.room = 0;
    }
    store.bytes.resize(slot.offset + value.size());
    slot.room = static_cast<uint32_t>(value.size());
  }
  std::copy(value.begin(), value.end(), store.bytes.begin() + static_cast<std::ptrdiff_t>(slot.offset));
  slot.size = static_cast<uint32_t>(value.size());
  // Compaction waits until more than half the buffer and over 65536 bytes are unused, so small
  // rewrites never cause a full copy.
  if (store.unused > store.bytes.size() / 2 && store.unused > (1 << 16)) CompactColumn(column);
}

void ModListModel::CompactColumn(int column) {
  ColumnStore& store = columns_[column];
  std::string packed;
  packed.reserve(store.bytes.size() - store.unused);
  // Live bytes are copied in row order and each room shrinks to its size, so the next longer value
  // in any cell moves it again.
  for (Row& row : rows_) {
    Slot& slot = row.cells[column];
    const auto from = store.bytes.begin() + static_cast<std::ptrdiff_t>(slot.offset);
    slot.offset = packed.size();
    slot.room = slot.size;
    packed.append(from, from + slot.size);
  }
  store.bytes.swap(packed);
  store.unused = 0;
}

std::string_view ModListModel::Cell(int row, int column) const {
  if (!Exists(row) || column < 0 || column >= window::kColumnCount) return {};
  const Row& source = rows_[row];
  if (column < kShortColumns) {
    const Slot& slot = source.cells[column];
    // The view points into the column buffer, which a later write or compaction may reallocate.
    return std::string_view(columns_[column].bytes).substr(slot.offset, slot.size);
  }
  return source.Descriptions(column - kShortColumns, column - kShortColumns);
}

std::string_view ModListModel::Cells(int row, int firstColumn, int lastColumn, Text& scratch) const {
  firstColumn = std::max(firstColumn, 0);
  lastColumn = std::min(lastColumn, window::kColumnCount - 1);
  if (!Exists(row) || firstColumn > lastColumn) return {};
  if (firstColumn == lastColumn) return Cell(row, firstColumn);
  // A run of descriptions is one stretch of the row's string and comes back without copying; a run
  // with short columns is joined in scratch, valid only while scratch is unchanged.
  if (firstColumn >= kShortColumns)
    return rows_[row].Descriptions(firstColumn - kShortColumns, lastColumn - kShortColumns);
  scratch.clear();
  for (int column = firstColumn; column <= lastColumn; ++column) scratch += Cell(row, column);
  return scratch;
}

void ModListModel::SetChecked(int row, bool checked) {
  if (!Exists(row) || Checked(row) == checked) return;
  checks_[row] = checked ? 1 : 0;
  MarkDirty(row);
}

void ModListModel::Clear() {
  beginResetModel();
  rows_.clear();
  rows_.shrink_to_fit();
  columns_ = {};
  checks_.clear();
  checks_.shrink_to_fit();
  published_ = 0;
  dirtyFirst_ = INT32_MAX;
  dirtyLast_ = -1;
  endResetModel();
}

void ModListModel::MarkDirty(int row) {
  // Rows the views have not been told about yet are painted fresh anyway.
  if (row >= published_) return;
  // Dirty rows merge into one span: marking rows 3 and 900 makes Publish report 3 to 900.
  dirtyFirst_ = std::min(dirtyFirst_, row);
  dirtyLast_ = std::max(dirtyLast_, row);
}

void ModListModel::Publish() {
  if (dirtyFirst_ <= dirtyLast_) {
    const int first = dirtyFirst_;
    const int last = dirtyLast_;
    dirtyFirst_ = INT32_MAX;
    dirtyLast_ = -1;
    emit dataChanged(index(first, 0), index(last, window::kColumnCount - 1));
  }
  if (published_ < Count()) {
    // New rows are announced after the dirty span, which lies wholly among rows already published.
    beginInsertRows(QModelIndex(), published_, Count() - 1);
    published_ = Count();
    endInsertRows();
  }
}

int ModListModel::rowCount(const QModelIndex& parent) const {
  // Views see published_ rows, not Count(), so appended rows stay out of their sight until
  // Publish.
  return parent.isValid() ? 0 : published_;
}

int ModListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : window::kColumnCount;
}

QVariant ModListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= published_) return {};
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(Cell(index.row(), index.column()));
    case Qt::CheckStateRole:
      if (index.column() == 0) return Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::TextAlignmentRole:
      return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

bool ModListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Only the check box is editable, by the user's click or space bar.
  if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= published_)
    return false;
  // A click is announced at once, not through the dirty span, and only for the check-state role.
  checks_[index.row()] = value.toInt() == Qt::Checked ? 1 : 0;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

QVariant ModListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The field names, column k - 1 showing field k.
  static const std::array<QString, index::kFieldCount> headers = [] {
    std::array<QString, index::kFieldCount> names;
    for (int k = 1; k <= index::kFieldCount; ++k) {
      const std::string_view name = index::FieldNameUtf8(k);
      names[static_cast<size_t>(index::ColumnOf(k))] =
          QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    return names;
  }();
  if (orientation != Qt::Horizontal || section < 0 || section >= window::kColumnCount) return {};
  if (role == Qt::DisplayRole) return headers[static_cast<size_t>(section)];
  if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags ModListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == 0) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

}  // namespace quorvane::app
