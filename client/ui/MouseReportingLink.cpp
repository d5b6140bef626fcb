/*
 * Turns left-button events on a label into signals; the flag set by a press decides whether the
 * release also counts as a click.
 */
#include "client/ui/MouseReportingLink.h"

#include <QMouseEvent>

MouseReportingLink::MouseReportingLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // Without tracking, moves arrive only while a button is held, so hovering would emit nothing.
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

void MouseReportingLink::setColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, color);
  setPalette(p);
}

void MouseReportingLink::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  emit MouseDown();
}

void MouseReportingLink::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Releasing outside the label still emits MouseUp, but no Click.
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  emit MouseUp();
  if (click) emit Click();
}

void MouseReportingLink::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  event->ignore();  // the window's own hover rules see the move too
}
