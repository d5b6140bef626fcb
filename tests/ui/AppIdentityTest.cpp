#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "client/ui/AppIdentity.h"
#include "client/ui/WorkAhead.h"

namespace {

QImage drawnFromThePicture(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/skin/appicon/veltro.svg"));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, side, side));
  return image;
}

// Windows hand the window manager the icon at a few sizes, drawn ahead on another thread; at
// those and at any other size (the tray's) the icon is the picture drawn for that size.
TEST(AppIdentity, TheIconAtEverySizeIsThePictureDrawnForIt) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  AppIdentity::apply();
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
  for (const int side : {16, 22, 32, 48, 128, 256}) {
    const QImage expected = drawnFromThePicture(side);
    EXPECT_EQ(icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(expected.format()), expected) << side;
  }
  const QPixmap twice = icon.pixmap(QSize(32, 32), 2.0);
  EXPECT_EQ(twice.devicePixelRatio(), 2.0);
  EXPECT_EQ(twice.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), drawnFromThePicture(64));
  WorkAhead::finish();
}

}  // namespace
