#include <unistd.h>

#include <cstdio>
#include <ctime>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

// The floor of the window stack for bench/gui-start: the smallest program that shows one web
// view with a blank page. Prints "painted SECONDS" (CLOCK_MONOTONIC) once the first frame that
// holds the loaded page is on the screen, as veltro.exe does with VELTRO_PAINT_STAMPS.
namespace {

void stamp() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  printf("painted %.6f\n", double(now.tv_sec) + double(now.tv_nsec) / 1e9);
  fflush(stdout);
}

// Stamps after the first paint that follows the page's load.
class AfterLoad : public QObject {
 public:
  bool loaded = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (loaded && !done_ && event->type() == QEvent::Paint) {
      done_ = true;
      QTimer::singleShot(0, this, &stamp);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  AfterLoad afterLoad;
  app.installEventFilter(&afterLoad);
  QWebEngineView view;
  QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) {
    afterLoad.loaded = true;
    view.update();
  });
  view.resize(960, 720);
  view.load(QUrl(QStringLiteral("about:blank")));
  view.show();
  return app.exec();
}
