/*
 * Paints one skin picture, chosen by name, stretched over the whole widget; setPicture changes the
 * name and schedules the repaint, and an empty name paints nothing.
 */
#include "client/ui/StaticPicture.h"

#include <QPainter>

#include "client/ui/skin/SkinPicture.h"

StaticPicture::StaticPicture(const QString& picture, QWidget* parent) : QWidget(parent), picture_(picture) {}

void StaticPicture::setPicture(const QString& picture) {
  picture_ = picture;
  update();
}

void StaticPicture::paintEvent(QPaintEvent*) {
  if (picture_.isEmpty() || width() <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  SkinPicture::paint(painter, QRectF(rect()), picture_);
}
