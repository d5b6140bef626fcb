#include "client/ui/skin/SkinPicture.h"

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QDirIterator>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>
#include <QWidget>

#include "client/ui/WorkAhead.h"

namespace SkinPicture {
namespace {

// A picture's document is read once per process: reading it again each time cost far more than
// drawing it. The resources never change while the program runs; a file outside them is read
// afresh each time.
class Documents {
 public:
  static QSvgRenderer& of(const QString& path) {
    if (!isResource(path)) {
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

  static bool isResource(const QString& path) { return path.startsWith(QLatin1String(":/")); }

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

QString rasterKey(const QString& path, QSize size, qreal ratio) {
  return QStringLiteral("skin:%1:%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(ratio);
}

QSize devicePixels(QSize size, qreal ratio) {
  return {int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))};
}

QImage render(QSvgRenderer& renderer, QSize size, qreal ratio) {
  QImage out(devicePixels(size, ratio), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  {
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(out.size())));
  }
  out.setDevicePixelRatio(ratio);
  return out;
}

// Pictures drawn ahead by a worker thread, each taken once by the interface thread (which
// keeps it from then on with the rest). A picture the worker is still drawing is waited for
// rather than drawn twice.
class DrawnAhead {
 public:
  static DrawnAhead& instance() {
    static auto* ahead = new DrawnAhead;  // never destroyed: outlives its worker whatever the order
    return *ahead;
  }

  // Draws every picture of folder at its own size on a thread of its own; once per folder.
  void start(const QString& folder, qreal ratio) {
    QStringList paths;
    QDirIterator it(folder, {QStringLiteral("*.svg")}, QDir::Files);
    while (it.hasNext()) paths.append(it.next());
    {
      std::lock_guard lock(mutex_);
      if (started_.contains(folder) || paths.isEmpty()) return;
      started_.insert(folder);
      for (const QString& path : paths) waiting_.insert(path);
    }
    WorkAhead::start([this, paths, ratio] { drawAll(paths, ratio); });
  }

  // The worker's picture of path at size and ratio, or a null image when it drew none such.
  QImage take(const QString& path, QSize size, qreal ratio) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return !waiting_.contains(path); });
    return drawn_.take(rasterKey(path, size, ratio));
  }

 private:
  void drawAll(const QStringList& paths, qreal ratio) {
    for (const QString& path : paths) {
      QSvgRenderer renderer(path);
      QImage image;
      QString key;
      if (renderer.isValid()) {
        key = rasterKey(path, renderer.defaultSize(), ratio);
        image = render(renderer, renderer.defaultSize(), ratio);
      }
      {
        std::lock_guard lock(mutex_);
        if (!image.isNull()) drawn_.insert(key, std::move(image));
        waiting_.remove(path);
      }
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable done_;
  QSet<QString> started_;
  QSet<QString> waiting_;
  QHash<QString, QImage> drawn_;
};

}  // namespace

QSize naturalSize(const QString& path) {
  QSvgRenderer& renderer = Documents::of(path);
  return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QPixmap pixmap(const QString& path, QSize size, qreal devicePixelRatio) {
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  const bool kept = Documents::isResource(path);
  QPixmap cached;
  if (kept && !size.isEmpty() && QPixmapCache::find(rasterKey(path, size, ratio), &cached)) return cached;
  QImage image = kept && !size.isEmpty() ? DrawnAhead::instance().take(path, size, ratio) : QImage();
  if (image.isNull()) {
    QSvgRenderer& renderer = Documents::of(path);
    if (!renderer.isValid()) return {};
    if (size.isEmpty()) size = renderer.defaultSize();
    if (kept && QPixmapCache::find(rasterKey(path, size, ratio), &cached)) return cached;
    image = render(renderer, size, ratio);
  }
  cached = QPixmap::fromImage(std::move(image));
  if (kept) QPixmapCache::insert(rasterKey(path, size, ratio), cached);
  return cached;
}

QPixmap pixmapFor(const QWidget* widget, const QString& path, QSize size) {
  return pixmap(path, size, widget ? widget->devicePixelRatioF() : 1.0);
}

QImage drawnAfresh(const QString& path, QSize pixels) {
  QSvgRenderer renderer(path);
  return renderer.isValid() && !pixels.isEmpty() ? render(renderer, pixels, 1.0) : QImage();
}

void drawAhead(const QString& folder, qreal devicePixelRatio) {
  DrawnAhead::instance().start(folder, devicePixelRatio > 0 ? devicePixelRatio : 1.0);
}

void paint(QPainter& painter, const QRectF& target, const QString& path) {
  // Where the picture lands unscaled on whole pixels, its kept raster (drawn for the device's
  // pixel ratio) is the same pixels as the vectors drawn there, at a fraction of the cost of
  // every repaint.
  const QTransform transform = painter.combinedTransform();
  const QRectF placed = transform.mapRect(target);
  const bool whole = placed == QRectF(placed.toRect()) && target == QRectF(target.toRect());
  if (Documents::isResource(path) && transform.type() <= QTransform::TxTranslate && whole && painter.device()) {
    const QPixmap raster = pixmap(path, target.size().toSize(), painter.device()->devicePixelRatioF());
    if (!raster.isNull()) painter.drawPixmap(target.topLeft(), raster);
    return;
  }
  QSvgRenderer& renderer = Documents::of(path);
  if (!renderer.isValid()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, target);
  painter.restore();
}

}  // namespace SkinPicture
