/*
 * Keeps the rows in a vector and serves them to Qt's views on request. Rows enter one at a time
 * through AppendRow and leave all at once; both paths wrap the change in the begin and end calls
 * that keep attached views in step. Text is converted anew on each data call, nothing being
 * cached.
 */
#include "app/result_model.h"

#include <utility>

#include "app/gbk_qstring.h"
#include "desktop/form_layout.h"
#include "desktop/row_display.h"

namespace jichuan {

ResultModel::ResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultModel::AppendRow(const ByteText& title, const ByteText& url) {
  // Every allocation comes before the insertion is announced, so exhausted
  // memory leaves the model and its views as they were.
  ResultRow fresh{title, url};
  // Growing here, from 0 to 64, 192, then 448 rows, keeps push_back from allocating between the
  // begin and end calls.
  if (rows_.size() == rows_.capacity()) rows_.reserve(rows_.capacity() * 2 + 64);
  const int row = static_cast<int>(rows_.size());
  beginInsertRows(QModelIndex(), row, row);
  rows_.push_back(std::move(fresh));
  endInsertRows();
}

void ResultModel::RemoveAllRows() {
  // An empty model sends no reset, which would make views drop their state for nothing.
  if (rows_.empty()) return;
  beginResetModel();
  rows_.clear();
  rows_.shrink_to_fit();
  endResetModel();
}

int ResultModel::rowCount(const QModelIndex& parent) const {
  // Cells have no children, so a valid parent counts none.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant ResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const ResultRow& row = Row(index.row());
  const ByteText& text = index.column() == kTitleColumn ? row.title : row.url;
  switch (role) {
    case Qt::DisplayRole:
      return ToDisplayText(index.column() == kTitleColumn ? OneLineTitle(text) : text);
    case Qt::ToolTipRole:
      return ToDisplayText(text);
    default:
      return QVariant();
  }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return QVariant();
  return ToDisplayText(section == kTitleColumn ? TitleColumnCaption() : UrlColumnCaption());
}

}  // namespace jichuan
