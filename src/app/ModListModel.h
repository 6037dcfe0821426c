// The list's rows as GBK texts, behind a table model. Rows are stored as they are added; views learn of
// new rows and changed cells in batches (Publish), so that filling 100,000 rows costs no per-row signal.
#pragma once

#include <QAbstractTableModel>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/Text.h"
#include "window/ModList.h"

namespace quorvane::app {

using text::Text;

class ModListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  int Count() const { return static_cast<int>(rows_.size()); }
  bool Exists(int row) const { return row >= 0 && row < Count(); }
  int Append(const Text& column0);
  void SetCell(int row, int column, std::string_view value);
  // Empty for a missing row or column.
  std::string_view Cell(int row, int column) const;
  // Columns first to last of a row back to back: a view of the stored bytes where they lie together (one
  // column, or description columns only), otherwise joined into `scratch`.
  std::string_view Cells(int row, int firstColumn, int lastColumn, Text& scratch) const;
  bool Checked(int row) const { return Exists(row) && checks_[row] != 0; }
  void SetChecked(int row, bool checked);
  void Clear();
  // Tells the views about the rows and cells changed since the last call.
  void Publish();
  bool HasUnpublished() const { return published_ != Count() || dirtyFirst_ <= dirtyLast_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // The short columns (serial to invalid flag) each keep their cells back to back in one buffer, in the
  // order they were written, which is row order as the list is filled: a search of one column then reads
  // memory front to back instead of one scattered row after another. A cell that outgrows its room moves
  // to the buffer's end; the room left behind is given back once it exceeds what is in use.
  static constexpr int kShortColumns = 6;
  struct Slot {
    uint64_t offset = 0;
    uint32_t size = 0;
    uint32_t room = 0;
  };
  struct ColumnStore {
    std::string bytes;
    size_t unused = 0;  // bytes of rooms that no cell holds any longer
  };
  // The description columns of a row back to back in one string: they are long, read together, and a
  // row costs one allocation for them, not eight.
  static constexpr int kDescriptionColumns = window::kColumnCount - kShortColumns;
  struct Row {
    std::array<Slot, kShortColumns> cells{};
    std::string descriptions;
    std::array<uint32_t, kDescriptionColumns> ends{};
    uint32_t Begin(int description) const { return description == 0 ? 0 : ends[description - 1]; }
    std::string_view Descriptions(int first, int last) const {
      return std::string_view(descriptions).substr(Begin(first), ends[last] - Begin(first));
    }
  };

  void SetShortCell(int row, int column, std::string_view value);
  void CompactColumn(int column);
  void MarkDirty(int row);

  std::array<ColumnStore, kShortColumns> columns_;
  std::vector<Row> rows_;
  std::vector<uint8_t> checks_;
  int published_ = 0;
  int dirtyFirst_ = INT32_MAX;
  int dirtyLast_ = -1;
};

}  // namespace quorvane::app
