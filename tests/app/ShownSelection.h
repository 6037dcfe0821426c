// The rows the list paints as selected, read from its pixels page by page, whatever Qt's selection model
// holds. The scroll position is restored afterwards.
#pragma once

#include <QImage>
#include <QScrollBar>

#include <vector>

#include "app/ModListView.h"

namespace quorvane::testing {

inline std::vector<int> RowsShownSelected(app::ModListView& list) {
  list.Flush();
  const int top = list.verticalScrollBar()->value();
  const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
  std::vector<int> rows;
  const int whole = list.WholeRowsVisible();
  for (int first = 0; first < list.RowCount(); first += whole) {
    list.verticalScrollBar()->setValue(first);
    const QImage shot = list.viewport()->grab().toImage();
    for (int row = list.rowAt(0); row >= 0 && row < first + whole && row < list.RowCount(); ++row) {
      if (row < first) continue;
      // Near the right edge of the id column, where no text is drawn.
      const QRect cell = list.visualRect(list.model()->index(row, 1));
      const QPoint probe(cell.right() - 4, cell.center().y());
      if (QColor(shot.pixel(probe * shot.devicePixelRatio())) == highlight) rows.push_back(row);
    }
  }
  list.verticalScrollBar()->setValue(top);
  return rows;
}

}  // namespace quorvane::testing
