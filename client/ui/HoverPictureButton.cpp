/*
 * Turns a static picture into a button by tracking hover and press in two flags, from which
 * paintEvent() chooses a teal wash over the picture. A left press followed by a release inside the
 * widget emits Clicked().
 */
#include "client/ui/HoverPictureButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "client/ui/skin/Palette.h"
#include "client/ui/skin/SkinPicture.h"

HoverPictureButton::HoverPictureButton(const QString& picture, QWidget* parent) : StaticPicture(picture, parent) {
  setCursor(Qt::PointingHandCursor);
}

void HoverPictureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.45);
  SkinPicture::paint(painter, QRectF(rect()), picture());
  // A disabled button shows just the faded picture, even with the pointer over it.
  if (!isEnabled() || (!hovered_ && !pressed_)) return;
  // The wash follows the pictures' 2.5 px corners.
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
  QColor wash = Palette::kTeal;
  // A press outranks hover, and leaveEvent() doesn't clear it.
  wash.setAlphaF(pressed_ ? 0.22 : 0.10);
  painter.fillPath(shape, wash);
}

void HoverPictureButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  StaticPicture::enterEvent(event);
}

void HoverPictureButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  StaticPicture::leaveEvent(event);
}

void HoverPictureButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  update();
}

void HoverPictureButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  // Cleared before the signal, so a slot finds the button already up.
  pressed_ = false;
  update();
  // Dragging off before letting go cancels the click.
  if (rect().contains(event->position().toPoint())) emit Clicked();
}

void HoverPictureButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // Disabling the button in mid-press drops the press, so it doesn't come back looking held when
    // enabled again.
    pressed_ = false;
    update();
  }
  StaticPicture::changeEvent(event);
}
