// The result list: a read-only report of (title, URL) rows under a two-column
// header, whole-row single selection, grid lines, no sorting. The "标题" column
// starts kTitleColumnWidth wide (desktop/form_layout.h); the user may drag its
// divider in the header. The "URL" column always takes the rest of the list's
// client width, following every resize of the list and of the title column.
#pragma once

#include <QTableView>
#include <optional>

#include "app/result_model.h"

namespace jichuan {

class ResultList : public QTableView {
  Q_OBJECT

 public:
  explicit ResultList(QWidget* parent);

  ResultModel& Rows() { return model_; }
  const ResultModel& Rows() const { return model_; }

  // The first selected row in list order, if any.
  std::optional<int> SelectedRow() const;

 signals:
  // The left button was double-clicked anywhere in the list's client area,
  // after the list has handled the click itself.
  void doubleClickedAnywhere();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Taking the focus makes no row current, so that the first Down, like the
  // first Home, lands on the first row.
  void focusInEvent(QFocusEvent* event) override;
  // Home and End go to the first and the last row, as in a list, never along
  // a row. With no row current yet, any other move lands on the first row.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  // A tool tip over a cell whose shown text is cut off shows the cell's whole
  // text as it stands, a title with its line breaks; over any other place
  // none shows.
  bool viewportEvent(QEvent* event) override;

 private:
  void SetUpHeader();
  void FollowFont();
  bool IsCutOff(const QModelIndex& index) const;
  void KeepSelectionVisibleWithoutFocus();

  ResultModel model_;
};

}  // namespace jichuan
