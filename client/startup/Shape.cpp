/*
 * Draws a one-pixel border, and on request a dotted mark inside it, as a child widget that lets
 * the mouse through to its parent. The setters store the new look and schedule a repaint, which
 * paintEvent carries out later; hit tests use the geometry alone, so they also work while the
 * widget is hidden.
 */
#include "client/startup/Shape.h"

#include <QPainter>

Shape::Shape(const QRect& geometry, const QColor& borderColor, QWidget* parent)
    : QWidget(parent), borderColor_(borderColor) {
  setGeometry(geometry);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void Shape::setBorderColor(const QColor& color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  update();
}

void Shape::setFocusMark(bool shown) {
  if (shown == focusMark_) return;
  focusMark_ = shown;
  update();
}

// With left 10 and width 5, x = 10 and x = 15 are outside, while 10.5 and 14.9 are inside.
bool Shape::contains(const QPointF& point) const {
  const QRect area = geometry();
  return point.x() > area.left() && point.x() < area.left() + area.width() && point.y() > area.top() &&
         point.y() < area.top() + area.height();
}

void Shape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(borderColor_);
  // Four one-pixel strips: crisp at any scale, where a stroked outline would blur.
  const int w = width();
  const int h = height();
  painter.drawRect(QRect(0, 0, w, 1));
  painter.drawRect(QRect(0, h - 1, w, 1));
  // The side strips leave out the first and last rows, which are already painted, so a translucent
  // colour would not be blended twice at the corners.
  painter.drawRect(QRect(0, 1, 1, h - 2));
  painter.drawRect(QRect(w - 1, 1, 1, h - 2));
  if (focusMark_) {
    QPen dotted(QColor(66, 66, 66), 1, Qt::DotLine);
    dotted.setCosmetic(true);
    painter.setPen(dotted);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(3.5, 3.5, w - 7, h - 7));
  }
}
