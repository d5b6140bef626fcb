/*
 * Draws a clickable label whose text colour follows the left button; other buttons neither
 * recolour it nor emit Clicked.
 */
#include "update/SelfColouringLink.h"

#include <QMouseEvent>

namespace {

const QColor kLinkColour(255, 160, 32);
const QColor kPressedColour(255, 0, 0);

}  // namespace

SelfColouringLink::SelfColouringLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setTextColour(kLinkColour);
}

void SelfColouringLink::setTextColour(const QColor& colour) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, colour);
  setPalette(palette);
}

void SelfColouringLink::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) setTextColour(kPressedColour);
}

void SelfColouringLink::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setTextColour(kLinkColour);
  // Qt sends the release to the widget that took the press, even with the pointer elsewhere, so
  // dragging off the label cancels the click.
  if (rect().contains(event->position().toPoint())) emit Clicked();
}
