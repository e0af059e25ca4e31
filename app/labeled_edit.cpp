/*
 * Keeps a separate label, a sibling of the edit box, in step with it. The box's show, hide,
 * reparent and enable events are passed on to the label, while moves and resizes of the box, and
 * resizes of the label seen through an event filter, lead to PlaceLabel.
 */
#include "app/labeled_edit.h"

#include <QEvent>
#include <limits>

#include "desktop/layout_rules.h"

namespace jichuan {

LabeledEdit::LabeledEdit(QWidget* parent) : QLineEdit(parent), label_(new QLabel(parent)) {
  label_->setObjectName(QStringLiteral("EditLabel"));
  label_->setBuddy(this);
  label_->installEventFilter(this);
  setMaxLength(std::numeric_limits<int>::max());  // no length limit of its own
  PlaceLabel();
}

LabeledEdit::~LabeledEdit() {
  // The QPointer turns null when the label is deleted elsewhere, which prevents a second delete.
  if (label_ == nullptr) return;  // the parent took it first
  label_->removeEventFilter(this);
  delete label_.data();
}

void LabeledEdit::SetLabelSpacing(int pixels) {
  label_spacing_ = pixels;
  PlaceLabel();
}

bool LabeledEdit::event(QEvent* event) {
  if (label_ != nullptr) {
    switch (event->type()) {
      case QEvent::ShowToParent:
        label_->show();
        break;
      case QEvent::HideToParent:
        label_->hide();
        break;
      case QEvent::ParentChange:
        label_->setParent(parentWidget());
        // Reparenting resets a widget's visibility, so the label copies the box's hidden flag
        // afresh.
        label_->setVisible(!isHidden());
        PlaceLabel();
        break;
      default:
        break;
    }
  }
  return QLineEdit::event(event);
}

void LabeledEdit::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && label_ != nullptr) label_->setEnabled(isEnabled());
  QLineEdit::changeEvent(event);
}

void LabeledEdit::moveEvent(QMoveEvent* event) {
  QLineEdit::moveEvent(event);
  PlaceLabel();
}

void LabeledEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceLabel();
}

bool LabeledEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == label_) PlaceLabel();
  return QLineEdit::eventFilter(watched, event);
}

void LabeledEdit::PlaceLabel() {
  if (label_ == nullptr) return;
  const QRect box = geometry();
  // Box at 100,10 and 21 high, label 40 by 12, spacing 3: left 57, top 10 + 9 / 2 = 14.
  const Rect place = PlaceLabelLeftOf({box.left(), box.top(), box.width(), box.height()},
                                      label_->width(), label_->height(), label_spacing_);
  label_->move(place.left, place.top);
}

}  // namespace jichuan
