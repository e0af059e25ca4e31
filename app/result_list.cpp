#include "app/result_list.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>

#include "desktop/form_layout.h"

namespace jichuan {

ResultList::ResultList(QWidget* parent) : QTableView(parent) {
  setModel(&model_);
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setWordWrap(false);
  setTabKeyNavigation(false);  // Tab leaves the list instead of walking its cells
  SetUpHeader();
  KeepSelectionVisibleWithoutFocus();
}

std::optional<int> ResultList::SelectedRow() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  int first = rows.front().row();
  for (const QModelIndex& index : rows) first = std::min(first, index.row());
  return first;
}

void ResultList::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit doubleClickedAnywhere();
}

void ResultList::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) FollowFont();
}

void ResultList::focusInEvent(QFocusEvent* event) {
  const bool had_current = currentIndex().isValid();
  // The table makes its first row current here, and a move goes on from it.
  QTableView::focusInEvent(event);
  if (!had_current && currentIndex().isValid()) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
}

QModelIndex ResultList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (action != MoveHome && action != MoveEnd) return QTableView::moveCursor(action, modifiers);
  if (model_.rowCount() == 0) return QModelIndex();
  return model_.index(action == MoveHome ? 0 : model_.rowCount() - 1, ResultModel::kTitleColumn);
}

void ResultList::FollowFont() {
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  // The header does not follow the list's font of itself; it kept the window's.
  horizontalHeader()->setFont(font());
}

bool ResultList::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  if (index.isValid() && IsCutOff(index)) {
    QToolTip::showText(help->globalPos(), model_.data(index, Qt::ToolTipRole).toString(),
                       viewport(), visualRect(index));
  } else {
    QToolTip::hideText();
  }
  return true;
}

bool ResultList::IsCutOff(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.text = model_.data(index).toString();
  option.features |= QStyleOptionViewItem::HasDisplay;
  const QRect text_room = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  return option.fontMetrics.horizontalAdvance(option.text) > text_room.width();
}

void ResultList::SetUpHeader() {
  QHeaderView* columns = horizontalHeader();
  columns->setSectionsClickable(false);
  columns->setSectionsMovable(false);
  columns->setHighlightSections(false);
  columns->setSortIndicatorShown(false);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  columns->setMinimumSectionSize(0);
  columns->setSectionResizeMode(ResultModel::kTitleColumn, QHeaderView::Interactive);
  columns->resizeSection(ResultModel::kTitleColumn, kTitleColumnWidth);
  // The URL column stretches over the rest of the viewport (the list's client
  // width less the title column) and follows every resize, the title column's
  // included. Not through stretchLastSection, which never shrinks a column
  // below its default size.
  columns->setSectionResizeMode(ResultModel::kUrlColumn, QHeaderView::Stretch);

  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);  // uniform rows keep 100,000 of them cheap
  FollowFont();
}

void ResultList::KeepSelectionVisibleWithoutFocus() {
  QPalette colours = palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
  }
  setPalette(colours);
}

}  // namespace jichuan
