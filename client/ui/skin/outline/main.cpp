#include <cstdio>

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringList>

#include "client/ui/skin/outline/SvgTextOutliner.h"

// skin_outline REGULAR_FONT BOLD_FONT IN OUT: writes IN to OUT with the words of every <text>
// outlined in the given fonts (SVG files); any other file is copied as it is.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 5) {
    fprintf(stderr, "usage: skin_outline REGULAR_FONT BOLD_FONT IN OUT\n");
    return 2;
  }
  QStringList families;
  for (const QString& fontFile : {args[1], args[2]}) {
    const int id = QFontDatabase::addApplicationFont(fontFile);
    const QStringList names = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
    // A collection file holds several faces; the Simplified Chinese one is the one we draw with.
    const QStringList sc = names.filter(QStringLiteral(" SC"));
    if (names.isEmpty()) {
      fprintf(stderr, "skin_outline: cannot load the font %s\n", qPrintable(fontFile));
      return 1;
    }
    families << (sc.isEmpty() ? names.first() : sc.first());
  }
  QFile in(args[3]);
  if (!in.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "skin_outline: cannot read %s\n", qPrintable(args[3]));
    return 1;
  }
  QByteArray bytes = in.readAll();
  if (args[3].endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
    SvgTextOutliner outliner(families[0], families[1]);
    bytes = outliner.outline(bytes);
    if (bytes.isEmpty()) {
      fprintf(stderr, "%s: %s\n", qPrintable(args[3]), qPrintable(outliner.error()));
      return 1;
    }
  }
  QSaveFile out(args[4]);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    fprintf(stderr, "skin_outline: cannot write %s\n", qPrintable(args[4]));
    return 1;
  }
  return 0;
}
