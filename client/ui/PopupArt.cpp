/*
 * Turns SVG resources into images at a given pixel ratio. draw() and renderHardEdged() both go
 * through render(), which registers the resources on its first call and parses the SVG anew each
 * time, so a repaint through draw() renders again.
 */
#include "client/ui/PopupArt.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QSvgRenderer>
#include <QtGlobal>

// The pictures live in a static library, whose resource objects the linker keeps only when
// something names them.
static void initPopupPictures() {
  Q_INIT_RESOURCE(MenuSelect);
  Q_INIT_RESOURCE(upload_msg);
  Q_INIT_RESOURCE(Dialogs);
}

namespace PopupArt {

QImage render(const QString& resource, const QSize& size, qreal dpr) {
  static const bool pictures = (initPopupPictures(), true);
  Q_UNUSED(pictures);
  // The image is sized in device pixels while painting stays in logical ones: 32x32 at 1.5 gives
  // 48x48. An invalid SVG leaves it fully transparent.
  QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  QSvgRenderer svg(resource);
  if (svg.isValid()) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return image;
}

QImage renderHardEdged(const QString& resource, const QSize& size, qreal dpr) {
  // Unpremultiplied colours are needed here: forcing alpha to 255 on a premultiplied edge pixel
  // would darken it.
  QImage image = render(resource, size, dpr).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) { line[x] = qAlpha(line[x]) >= 128 ? (line[x] | 0xFF000000u) : 0u; }
  }
  return image;
}

void draw(QPainter& painter, const QRectF& target, const QString& resource) {
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize size = target.size().toSize();
  painter.drawImage(target, render(resource, size, dpr));
}

}  // namespace PopupArt
