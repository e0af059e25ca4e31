// A single-line edit box with a caption label bound to it, the label standing
// left of the box and vertically centred on it.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "desktop/form_layout.h"

namespace jichuan {

class LabeledEdit : public QLineEdit {
  Q_OBJECT

 public:
  // The label is created beside the box, as a child of the same parent.
  explicit LabeledEdit(QWidget* parent);
  ~LabeledEdit() override;

  // The caption label; its size follows its text.
  QLabel* EditLabel() const { return label_; }

  // Pixels between the label's right edge and the box; 3 unless set.
  int LabelSpacing() const { return label_spacing_; }
  void SetLabelSpacing(int pixels);

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // left = box left - label width - spacing; top = box top + (box height -
  // label height) / 2, the division rounding toward zero.
  void PlaceLabel();

  QPointer<QLabel> label_;
  int label_spacing_ = kKeywordLabelSpacing;
};

}  // namespace jichuan
