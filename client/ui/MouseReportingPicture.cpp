#include "client/ui/MouseReportingPicture.h"

#include <QMouseEvent>
#include <QPainter>

#include "client/ui/skin/SkinPicture.h"

MouseReportingPicture::MouseReportingPicture(const QString& picture, QWidget* parent)
    : QWidget(parent), picture_(picture) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Hover handlers (the menu bar, the experience bar) need moves without a held button.
  setMouseTracking(true);
}

void MouseReportingPicture::setPicture(const QString& picture) {
  if (picture == picture_) return;
  picture_ = picture;
  update();
}

void MouseReportingPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.45);
  painter.drawPixmap(rect(), SkinPicture::pixmapFor(this, picture_, size()));
}

void MouseReportingPicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  emit MouseDown(event->position().x(), event->position().y());
}

void MouseReportingPicture::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove(event->position().x(), event->position().y());
  event->ignore();  // the window sees the move too (its hover rules close panels)
}

void MouseReportingPicture::pressTwin(MouseReportingPicture* normal, MouseReportingPicture* pressed) {
  pressed->show();
  normal->hide();
  pressed->grabMouse();
}

void MouseReportingPicture::mouseReleaseEvent(QMouseEvent* event) {
  if (QWidget::mouseGrabber() == this) releaseMouse();
  if (event->button() != Qt::LeftButton) return;
  // A picture shown by its twin's press (the pressed picture of a pair) gets the release
  // without the press: it reports MouseUp, but only a press and release here make a Click.
  const bool pressedHere = pressed_;
  pressed_ = false;
  const QPointF at = event->position();
  emit MouseUp(at.x(), at.y());
  if (pressedHere && rect().contains(at.toPoint())) emit Click();
}
