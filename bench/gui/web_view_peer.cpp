#include <unistd.h>

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include "client/ui/PaintStamps.h"

// The peer of the window benches: the smallest program that shows one web view with one page.
//   web_view_peer URL [X Y WIDTH HEIGHT]
// The view is placed at X, Y on the screen with the given size (the client's web panel by
// default), and stamps its paints as veltro.exe does with VELTRO_PAINT_STAMPS.
int main(int argc, char** argv) {
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QUrl url(args.value(1, QStringLiteral("about:blank")));
  const auto number = [&](int i, int fallback) { return args.size() > i ? args[i].toInt() : fallback; };
  PaintStamps stamps;
  if (PaintStamps::wanted()) app.installEventFilter(&stamps);
  QWebEngineView view;
  view.setGeometry(number(2, 0), number(3, 0), number(4, 493), number(5, 363));
  view.load(url);
  view.show();
  return app.exec();
}
