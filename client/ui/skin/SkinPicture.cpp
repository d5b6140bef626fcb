#include "client/ui/skin/SkinPicture.h"

#include <cmath>
#include <memory>

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QWidget>

namespace SkinPicture {
namespace {

// A picture's document is read once per process: the windows paint their backgrounds as
// vectors on every repaint (the banner's slide repaints many times a second), and reading the
// document again each time cost far more than drawing it. The resources never change while the
// program runs; a file outside them is read afresh each time.
class Documents {
 public:
  static QSvgRenderer& of(const QString& path) {
    if (!path.startsWith(QLatin1String(":/"))) {
      scratch() = std::make_unique<QSvgRenderer>(path);
      return *scratch();
    }
    auto& cache = documents();
    auto found = cache.find(path);
    if (found == cache.end()) {
      if (cache.isEmpty()) qAddPostRoutine([] { documents().clear(); });
      found = cache.insert(path, std::make_shared<QSvgRenderer>(path));
    }
    return **found;
  }

 private:
  // Dropped with the application, before the fonts and paint engines they use go.
  static QHash<QString, std::shared_ptr<QSvgRenderer>>& documents() {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    return cache;
  }
  static std::unique_ptr<QSvgRenderer>& scratch() {
    static std::unique_ptr<QSvgRenderer> renderer;
    return renderer;
  }
};

QString pixmapKey(const QString& path, QSize size, qreal ratio) {
  return QStringLiteral("skin:%1:%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(ratio);
}

}  // namespace

QSize naturalSize(const QString& path) {
  QSvgRenderer& renderer = Documents::of(path);
  return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QPixmap pixmap(const QString& path, QSize size, qreal devicePixelRatio) {
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  QPixmap cached;
  if (!size.isEmpty() && QPixmapCache::find(pixmapKey(path, size, ratio), &cached)) return cached;
  QSvgRenderer& renderer = Documents::of(path);
  if (!renderer.isValid()) return {};
  if (size.isEmpty()) size = renderer.defaultSize();
  const QString key = pixmapKey(path, size, ratio);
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
  QSvgRenderer& renderer = Documents::of(path);
  if (!renderer.isValid()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, target);
  painter.restore();
}

}  // namespace SkinPicture
