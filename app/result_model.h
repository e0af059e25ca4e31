// The rows of the result list, held as GBK byte text and converted only when
// a row is drawn, so that a list of 100,000 rows stays cheap. A title shows on
// one line (OneLineTitle, desktop/row_display.h); its tool tip text is the
// title as it stands, line breaks included. The row keeps its own bytes.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "search/byte_text.h"
#include "search/search_run.h"

namespace jichuan {

class ResultModel : public QAbstractTableModel, public ResultRows {
  Q_OBJECT

 public:
  enum Column { kTitleColumn = 0, kUrlColumn = 1 };

  explicit ResultModel(QObject* parent = nullptr);

  // Appends one row at the end; rows keep the order of their appending.
  void AppendRow(const ByteText& title, const ByteText& url) override;
  void RemoveAllRows();
  const ResultRow& Row(int row) const { return rows_.at(static_cast<size_t>(row)); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // DisplayRole: the cell as the list shows it, a title on one line.
  // ToolTipRole: the cell's whole text as it stands.
  //   title "\n百度\n" -> display " 百度 ", tool tip "\n百度\n"
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<ResultRow> rows_;
};

}  // namespace jichuan
