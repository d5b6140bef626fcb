#pragma once

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;

// The skin's pictures are SVG resources (":/skin/<control>/<name>.svg"). They are always
// rendered for the device they land on, at its device pixel ratio, never scaled as bitmaps,
// so a window at QT_SCALE_FACTOR=2 is as sharp as at 1. A picture that is missing or broken
// renders as nothing (a null pixmap) and the window goes on.
namespace SkinPicture {

// The picture's own size in logical pixels (its SVG width and height); empty when missing.
QSize naturalSize(const QString& path);
// The picture at size (logical pixels; empty means its own size) for the device pixel ratio.
// Kept by path, size and ratio (resources only).
QPixmap pixmap(const QString& path, QSize size, qreal devicePixelRatio);
// The same for the screen the widget is on.
QPixmap pixmapFor(const QWidget* widget, const QString& path, QSize size = {});
// The picture drawn afresh at pixels (device pixels, ratio 1) on a transparent image, from a
// document of its own, so on any thread; a null image when it is missing or broken.
QImage drawnAfresh(const QString& path, QSize pixels);
// Draws the picture into target (logical pixels) of any painter: from its kept raster where it
// lands unscaled on whole pixels, else as vectors.
void paint(QPainter& painter, const QRectF& target, const QString& path);
// Draws every picture of a resource folder (":/skin/<control>") at its own size on a thread of
// its own, for the first window to take instead of drawing them: called while the interface
// thread waits for something else (the web engine's start).
void drawAhead(const QString& folder, qreal devicePixelRatio);

}  // namespace SkinPicture
