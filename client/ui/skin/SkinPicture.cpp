#include "client/ui/skin/SkinPicture.h"

#include <cmath>

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QWidget>

namespace SkinPicture {

QSize naturalSize(const QString& path) {
  QSvgRenderer renderer(path);
  return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QPixmap pixmap(const QString& path, QSize size, qreal devicePixelRatio) {
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return {};
  if (size.isEmpty()) size = renderer.defaultSize();
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  const QString key = QStringLiteral("skin:%1:%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(ratio);
  QPixmap cached;
  if (QPixmapCache::find(key, &cached)) return cached;
  QPixmap out(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))));
  out.fill(Qt::transparent);
  {
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(out.size())));
  }
  out.setDevicePixelRatio(ratio);
  QPixmapCache::insert(key, out);
  return out;
}

QPixmap pixmapFor(const QWidget* widget, const QString& path, QSize size) {
  return pixmap(path, size, widget ? widget->devicePixelRatioF() : 1.0);
}

void paint(QPainter& painter, const QRectF& target, const QString& path) {
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, target);
  painter.restore();
}

}  // namespace SkinPicture
