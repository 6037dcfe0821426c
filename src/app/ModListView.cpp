#include "app/ModListView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace quorvane::app {
namespace {

// Rows are painted selected from the list's own selection, which may be ahead of Qt's (see Flush).
class SelectionDelegate : public QStyledItemDelegate {
 public:
  SelectionDelegate(const RowSelection& selection, QObject* parent)
      : QStyledItemDelegate(parent), selection_(selection) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shown(option);
    shown.state.setFlag(QStyle::State_Selected, selection_.Has(index.row()));
    QStyledItemDelegate::paint(painter, shown, index);
  }

 private:
  const RowSelection& selection_;
};

}  // namespace

ModListView::ModListView(QWidget* parent) : QTableView(parent), model_(this) {
  setModel(&model_);
  setItemDelegate(new SelectionDelegate(selection_, this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setShowGrid(true);
  setWordWrap(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The columns are always wider than the list; a fixed bar keeps the number of whole rows fixed.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int column = 0; column < window::kColumnCount; ++column) {
    header->resizeSection(column, kColumnWidths[column]);
  }

  // The selection stays as visible when the list does not have the focus.
  QPalette colours = palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
    colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
  }
  setPalette(colours);

  // The right-click menu: what concerns the row under the mouse first, then the steps over the whole list.
  menu_ = new QMenu(this);
  const auto addItem = [this](const char* name, const QString& caption, bool needsRow) {
    QAction* item = menu_->addAction(caption);
    item->setObjectName(QString::fromUtf8(name));
    connect(item, &QAction::triggered, this, [this, item] { emit menuChosen(item, menuRow_); });
    if (needsRow) rowItems_.push_back(item);
  };
  addItem("菜单_打开创意工坊页面", QStringLiteral("在浏览器中打开创意工坊页面"), true);
  addItem("菜单_打开MOD文件夹", QStringLiteral("打开MOD文件夹"), true);
  addItem("菜单_复制编码", QStringLiteral("复制编码"), true);
  menu_->addSeparator();
  addItem("菜单_批量获取MOD信息", QStringLiteral("批量获取MOD信息"), false);
  addItem("菜单_检查失效和更新", QStringLiteral("检查失效和更新"), false);
  addItem("菜单_选择合集中的MOD", QStringLiteral("选择合集中的MOD"), false);
  addItem("菜单_导出选中的MOD列表", QStringLiteral("导出选中的MOD列表..."), false);

  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            if (!applyingSelection_) CopyUserSelection(selected, deselected);
          });
}

int ModListView::InsertRow(const Text& column0) {
  const int row = model_.Append(column0);
  selection_.Resize(model_.Count());
  ScheduleFlush();
  return row;
}

void ModListView::SetCellText(int row, int column, const Text& value) {
  model_.SetCell(row, column, value);
  if (model_.HasUnpublished()) ScheduleFlush();
}

Text ModListView::CellText(int row, int column) const {
  return Text(model_.Cell(row, column));
}

std::string_view ModListView::JoinedCells(int row, int firstColumn, int lastColumn, Text& scratch) const {
  return model_.Cells(row, firstColumn, lastColumn, scratch);
}

void ModListView::SelectRow(int row) {
  if (selection_.Set(row, true)) {
    selectionToApply_ = true;
    ScheduleFlush();
  }
}

void ModListView::DeselectRow(int row) {
  if (selection_.Set(row, false)) {
    selectionToApply_ = true;
    ScheduleFlush();
  }
}

int ModListView::Check(int row) const {
  if (!model_.Exists(row)) return -1;
  return model_.Checked(row) ? 1 : 0;
}

void ModListView::SetCheck(int row, int value) {
  model_.SetChecked(row, value != 0);
  if (model_.HasUnpublished()) ScheduleFlush();
}

void ModListView::EnsureVisible(int row) {
  if (!model_.Exists(row)) return;
  const int whole = WholeRowsVisible();
  int top = topRowToApply_.value_or(verticalScrollBar()->value());
  if (row < top) {
    top = row;
  } else if (row >= top + whole) {
    top = row - whole + 1;
  }
  topRowToApply_ = std::clamp(top, 0, std::max(0, RowCount() - whole));
  ScheduleFlush();
}

void ModListView::DeleteAllRows() {
  applyingSelection_ = true;
  model_.Clear();
  applyingSelection_ = false;
  selection_.Clear();
  selection_.Resize(0);
  selectionToApply_ = false;
  qtSelectionBehind_ = false;
  topRowToApply_.reset();
}

int ModListView::WholeRowsVisible() const {
  return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

void ModListView::ScheduleFlush() {
  if (flushScheduled_) return;
  flushScheduled_ = true;
  QMetaObject::invokeMethod(this, &ModListView::Flush, Qt::QueuedConnection);
}

void ModListView::Flush() {
  flushScheduled_ = false;
  model_.Publish();
  if (selectionToApply_) {
    // Qt's selection model answers every painted cell by a walk over all its ranges, so tens of thousands
    // of scattered selected rows would make each repaint slow; it is emptied instead and given the list's
    // selection only when the user's own input needs it.
    if (selectionModel()->hasSelection()) {
      applyingSelection_ = true;
      selectionModel()->clearSelection();
      applyingSelection_ = false;
    }
    qtSelectionBehind_ = selection_.Count() > 0;
    selectionToApply_ = false;
    viewport()->update();
  }
  if (topRowToApply_) {
    updateGeometries();
    verticalScrollBar()->setValue(*topRowToApply_);
    topRowToApply_.reset();
  }
}

void ModListView::CatchUpQtSelection() {
  if (!qtSelectionBehind_) return;
  qtSelectionBehind_ = false;
  QItemSelection ranges;
  for (const auto& [first, last] : selection_.Ranges()) {
    ranges.append(QItemSelectionRange(model_.index(first, 0), model_.index(last, window::kColumnCount - 1)));
  }
  // Clearing first and then selecting into an empty selection keeps Qt from comparing old and new
  // range by range, which is quadratic.
  applyingSelection_ = true;
  selectionModel()->clearSelection();
  if (!ranges.isEmpty()) selectionModel()->select(ranges, QItemSelectionModel::Select);
  applyingSelection_ = false;
}

void ModListView::CopyUserSelection(const QItemSelection& selected, const QItemSelection& deselected) {
  for (const QItemSelectionRange& range : deselected) {
    for (int row = range.top(); row <= range.bottom(); ++row) selection_.Set(row, false);
  }
  for (const QItemSelectionRange& range : selected) {
    for (int row = range.top(); row <= range.bottom(); ++row) selection_.Set(row, true);
  }
}

template <typename BaseHandler>
bool ModListView::UserInput(BaseHandler&& base, bool changesSelection) {
  // The operations' changes reach the view before the user's input is applied on top of them.
  Flush();
  if (changesSelection) CatchUpQtSelection();
  const bool outermost = inputDepth_++ == 0;
  const int focusedBefore = currentIndex().isValid() ? currentIndex().row() : -1;
  base();
  --inputDepth_;
  const QModelIndex focused = currentIndex();
  return outermost && focused.isValid() && focused.row() != focusedBefore;
}

void ModListView::mousePressEvent(QMouseEvent* event) {
  // A press on a row that is already selected among others narrows the selection only at the release, and
  // the details follow the lowest selected row: the focused row is announced once the click is whole.
  rowAtPress_ = CurrentRow();
  focusMovedAtPress_ = UserInput([&] { QTableView::mousePressEvent(event); }) || focusMovedAtPress_;
}

void ModListView::mouseMoveEvent(QMouseEvent* event) {
  // Only a drag extends the selection; hovering must not pay for catching Qt up.
  if (UserInput([&] { QTableView::mouseMoveEvent(event); }, event->buttons() != Qt::NoButton))
    AnnounceFocusedRow();
}

void ModListView::mouseReleaseEvent(QMouseEvent* event) {
  const bool moved = UserInput([&] { QTableView::mouseReleaseEvent(event); });
  const bool announce = moved || focusMovedAtPress_ || CurrentRow() != rowAtPress_;
  focusMovedAtPress_ = false;
  if (announce && currentIndex().isValid()) AnnounceFocusedRow();
}

void ModListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (UserInput([&] { QTableView::mouseDoubleClickEvent(event); })) AnnounceFocusedRow();
  if (event->button() == Qt::LeftButton) emit listDoubleClicked();
}

void ModListView::OpenMenu(int row, const QPoint& at) {
  Flush();
  menuRow_ = model_.Exists(row) ? row : -1;
  for (QAction* item : rowItems_) item->setEnabled(menuRow_ >= 0);
  // Not modal: the window's events go on, and the menu closes by itself once an item is chosen.
  menu_->popup(at);
}

void ModListView::OpenMenuAtFocusedRow() {
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  const QRect cell = visualRect(model_.index(std::max(row, 0), 1));
  OpenMenu(row, viewport()->mapToGlobal(row >= 0 ? cell.center() : QPoint(0, 0)));
}

void ModListView::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Mouse) {
    OpenMenu(rowAt(event->pos().y()), event->globalPos());
  } else {
    OpenMenuAtFocusedRow();
  }
  event->accept();
}

void ModListView::keyPressEvent(QKeyEvent* event) {
  // The menu key and Shift+F10 open the menu at the focused row, as on Windows.
  const bool menuKey = event->key() == Qt::Key_Menu ||
                       (event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier));
  if (menuKey) {
    OpenMenuAtFocusedRow();
    event->accept();
    return;
  }
  const bool plainSpace =
      event->key() == Qt::Key_Space &&
      (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == 0;
  if (plainSpace && currentIndex().isValid()) {
    Flush();
    // The check box is in column 0, whichever cell of the row holds the focus.
    const QModelIndex box = model_.index(currentIndex().row(), 0);
    model_.setData(box, model_.Checked(box.row()) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    event->accept();
    return;
  }
  if (UserInput([&] { QTableView::keyPressEvent(event); })) AnnounceFocusedRow();
}

void ModListView::AnnounceFocusedRow() {
  // A click on the blank area below the rows, or one that unselects the only selected row, leaves no row
  // to show: the details pane keeps the mod it shows.
  if (CurrentRow() >= 0) emit focusedRowChanged();
}

void ModListView::focusInEvent(QFocusEvent* event) {
  // Qt makes the first row current when the list gets the focus without one; that is no focused row the
  // user chose, and a later click on it must still count as a move.
  const bool hadFocusedRow = currentIndex().isValid();
  QTableView::focusInEvent(event);
  if (!hadFocusedRow && currentIndex().isValid())
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

bool ModListView::viewportEvent(QEvent* event) {
  // The viewport, not the list, changes height when the header takes its place.
  if (event->type() == QEvent::Resize) FitRowHeight();
  return QTableView::viewportEvent(event);
}

void ModListView::FitRowHeight() {
  // Rows of height h show exactly kWholeRowsInView whole rows when kWholeRowsInView * h <= rows area <
  // (kWholeRowsInView + 1) * h. Not every area allows such an h, so the header gives or takes the few
  // pixels that make one fit, whichever costs fewer.
  QHeaderView* header = horizontalHeader();
  const int natural = header->sizeHint().height();
  const int rowsArea = viewport()->height() + viewportMargins().top() - natural;
  int rowHeight = rowsArea / kWholeRowsInView;
  if (rowHeight <= 0) return;
  int headerHeight = natural;
  if ((kWholeRowsInView + 1) * rowHeight <= rowsArea) {
    const int grow = rowsArea - ((kWholeRowsInView + 1) * rowHeight - 1);
    const int shrink = kWholeRowsInView * (rowHeight + 1) - rowsArea;
    if (shrink <= grow && natural - shrink >= fontMetrics().height() + 2) {
      headerHeight = natural - shrink;
      ++rowHeight;
    } else {
      headerHeight = natural + grow;
    }
  }
  verticalHeader()->setDefaultSectionSize(rowHeight);
  if (header->height() != headerHeight || header->minimumHeight() != headerHeight)
    header->setFixedHeight(headerHeight);
}

}  // namespace quorvane::app
