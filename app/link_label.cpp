#include "app/link_label.h"

#include <QMouseEvent>

namespace jichuan {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool was_pressed = pressed_ && event->button() == Qt::LeftButton;
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (was_pressed && rect().contains(event->position().toPoint())) emit clicked();
}

void LinkLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // Not a press: the release that follows it is no click. (The base class
  // would treat it as one.)
  event->accept();
}

}  // namespace jichuan
