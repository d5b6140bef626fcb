#include "client/ui/AppIdentity.h"

#include <condition_variable>
#include <map>
#include <mutex>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>

#include "client/install/DesktopEntry.h"
#include "platform/Paths.h"
#include "client/ui/WorkAhead.h"
#include "client/ui/skin/SkinPicture.h"
#include "platform/SaveFile.h"

namespace AppIdentity {

namespace {

const QString kIconResource = QStringLiteral(":/skin/appicon/veltro.svg");

void putIconIntoTheUsersTheme() {
  const QString folder = Paths::dataHome() + QStringLiteral("/icons/hicolor/scalable/apps");
  const QString target = folder + u'/' + QLatin1String(DesktopEntry::kIconName) + QStringLiteral(".svg");
  QFile source(kIconResource);
  if (!source.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = source.readAll();
  QFile existing(target);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return;
  existing.close();
  if (!QDir().mkpath(folder)) return;
  // Best effort: without it the desktop shows the window's own icon.
  SaveFile::replace(target, bytes, AtomicFile::Access::Shared);
}

// The application's icon. Each window hands the window manager the icon at a few sizes as it is
// made, which drawing the picture on the spot would put on the interface thread while the first
// window is made; those sizes are drawn on another thread from the start. Any other size (the
// tray's) is drawn when asked for.
class DrawnAheadIcon : public QIconEngine {
 public:
  DrawnAheadIcon() : drawn_(std::make_shared<Drawn>()) {
    WorkAhead::start([drawn = drawn_] {
      std::map<int, QImage> images;
      for (const int side : kSides) images[side] = SkinPicture::drawnAfresh(kIconResource, {side, side});
      std::lock_guard lock(drawn->mutex);
      drawn->images = std::move(images);
      drawn->done = true;
      drawn->ready.notify_all();
    });
  }

  QIconEngine* clone() const override { return new DrawnAheadIcon(*this); }
  QString key() const override { return QStringLiteral("veltro-icon"); }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int side : kSides) sizes.append(QSize(side, side));
    return sizes;
  }

  // The size in pixels of the device; QIcon sets the ratio of the screen on what it returns.
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    if (size.isEmpty()) return {};
    QImage image;
    if (size.width() == size.height()) {
      std::unique_lock lock(drawn_->mutex);
      drawn_->ready.wait(lock, [this] { return drawn_->done; });
      const auto found = drawn_->images.find(size.width());
      if (found != drawn_->images.end()) image = found->second;
    }
    if (image.isNull()) image = SkinPicture::drawnAfresh(kIconResource, size);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device()->devicePixelRatioF();
    painter->drawPixmap(rect, pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state));
  }

 private:
  // The sizes windows hand to the window manager.
  static constexpr int kSides[] = {16, 32, 48, 64, 128};

  struct Drawn {
    std::mutex mutex;
    std::condition_variable ready;
    std::map<int, QImage> images;
    bool done = false;
  };
  std::shared_ptr<Drawn> drawn_;
};

}  // namespace

void apply() {
  // The window class on X11 is the application's name; the name is not used for any path.
  QCoreApplication::setApplicationName(QLatin1String(DesktopEntry::kWindowClass));
  QGuiApplication::setDesktopFileName(QLatin1String(DesktopEntry::kWindowClass));
  QApplication::setWindowIcon(QIcon(new DrawnAheadIcon));
  putIconIntoTheUsersTheme();
}

}  // namespace AppIdentity
