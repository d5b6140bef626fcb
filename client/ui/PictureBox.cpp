/*
 * Paints one skin picture stretched over the whole widget; setPicture() only stores the name and
 * schedules a repaint, and an empty name paints nothing.
 */
#include "client/ui/PictureBox.h"

#include <QPainter>

#include "client/ui/skin/SkinPicture.h"

PictureBox::PictureBox(const QString& picture, QWidget* parent) : QWidget(parent), picture_(picture) {}

void PictureBox::setPicture(const QString& picture) {
  picture_ = picture;
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (picture_.isEmpty() || width() <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  SkinPicture::paint(painter, QRectF(rect()), picture_);
}
