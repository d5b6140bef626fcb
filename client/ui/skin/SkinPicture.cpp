#include "client/ui/skin/SkinPicture.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QDirIterator>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QThread>
#include <QWidget>

namespace SkinPicture {
namespace {

// A picture's document is read once per process: the windows paint their backgrounds as
// vectors on every repaint (the banner's slide repaints many times a second), and reading the
// document again each time cost far more than drawing it. The resources never change while the
// program runs; a file outside them is read afresh each time. Documents may be read ahead on a
// thread of their own (readAhead); the interface thread reads any it finds missing itself.
class Documents {
 public:
  static QSvgRenderer& of(const QString& path) {
    if (!path.startsWith(QLatin1String(":/"))) {
      scratch() = std::make_unique<QSvgRenderer>(path);
      return *scratch();
    }
    Documents& all = instance();
    if (QSvgRenderer* found = all.find(path)) return *found;
    return all.keep(path, std::make_shared<QSvgRenderer>(path));
  }

  static void readAhead(const QStringList& paths) {
    Documents& all = instance();
    const std::lock_guard lock(all.mutex_);
    if (all.reader_.joinable()) return;
    QThread* owner = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    if (!owner) return;
    all.reader_ = std::thread([&all, paths, owner] {
      for (const QString& path : paths) {
        if (all.stop_ || !path.startsWith(QLatin1String(":/"))) continue;
        if (all.find(path)) continue;
        auto renderer = std::make_shared<QSvgRenderer>(path);
        renderer->moveToThread(owner);
        all.keep(path, std::move(renderer));
      }
    });
  }

 private:
  ~Documents() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
  }

  static Documents& instance() {
    static Documents documents;
    return documents;
  }

  QSvgRenderer* find(const QString& path) {
    const std::lock_guard lock(mutex_);
    const auto found = cache_.constFind(path);
    return found == cache_.constEnd() ? nullptr : found->get();
  }

  // The first one kept for a path is the one every caller gets.
  QSvgRenderer& keep(const QString& path, std::shared_ptr<QSvgRenderer> renderer) {
    const std::lock_guard lock(mutex_);
    if (cache_.isEmpty()) qAddPostRoutine([] { instance().drop(); });
    auto found = cache_.constFind(path);
    if (found == cache_.constEnd()) found = cache_.insert(path, std::move(renderer));
    return **found;
  }

  // Dropped with the application, before the fonts and paint engines they use go.
  void drop() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    const std::lock_guard lock(mutex_);
    cache_.clear();
    stop_ = false;
    reader_ = std::thread();
  }

  static std::unique_ptr<QSvgRenderer>& scratch() {
    static std::unique_ptr<QSvgRenderer> renderer;
    return renderer;
  }

  std::mutex mutex_;
  QHash<QString, std::shared_ptr<QSvgRenderer>> cache_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
};

QString pixmapKey(const QString& path, QSize size, qreal ratio) {
  return QStringLiteral("skin:%1:%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(ratio);
}

}  // namespace

void readAhead(const QString& folder) {
  QStringList paths;
  for (QDirIterator it(folder, {QStringLiteral("*.svg")}, QDir::Files); it.hasNext();) paths.append(it.next());
  paths.sort();
  Documents::readAhead(paths);
}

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
