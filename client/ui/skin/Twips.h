#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Window geometry is written in twips: 15 twips are one logical pixel (Qt scales logical pixels
// on high-density screens). Values that are not a multiple of 15 round to the nearest pixel.
namespace Twips {

constexpr int kPerPixel = 15;

int toPx(double twips);
double fromPx(int px);
QPoint point(double left, double top);
QSize size(double width, double height);
QRect rect(double left, double top, double width, double height);

}  // namespace Twips
