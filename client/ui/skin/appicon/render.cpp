/*
 * Renders one SVG into a series of square PNG files, one per size argument, without needing a
 * display. Sizes are handled in order and the first failure ends the run, leaving files already
 * written in place. Exit code 2 means bad arguments, 1 a file that could not be read or written.
 */
#include <cstdio>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

// appicon_render SVG OUT_DIR SIZE...: draws SVG at each SIZE into OUT_DIR/SIZExSIZE.png, the
// sizes an icon theme holds besides the scalable source.
int main(int argc, char** argv) {
  // Must precede the application object, whose constructor picks the platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    fprintf(stderr, "usage: appicon_render SVG OUT_DIR SIZE...\n");
    return 2;
  }
  QSvgRenderer renderer(args[1]);
  if (!renderer.isValid()) {
    fprintf(stderr, "appicon_render: cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  for (const QString& sizeText : args.mid(3)) {
    bool ok = false;
    const int size = sizeText.toInt(&ok);
    if (!ok || size < 1 || size > 4096) {
      fprintf(stderr, "appicon_render: not a size: %s\n", qPrintable(sizeText));
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter has to let go of the image before it is saved.
    painter.end();
    const QString out = QStringLiteral("%1/%2x%2.png").arg(args[2]).arg(size);
    if (!image.save(out, "PNG")) {
      fprintf(stderr, "appicon_render: cannot write %s\n", qPrintable(out));
      return 1;
    }
  }
  return 0;
}
