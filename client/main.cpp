#include <cstdio>
#include <ctime>

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>

#include "client/ui/ClientStart.h"
#include "client/ui/Gallery.h"
#include "client/ui/skin/Fonts.h"
#include "client/ui/web/WebEngineSetup.h"

namespace {

// With VELTRO_PAINT_STAMPS set, prints "painted SECONDS" (CLOCK_MONOTONIC) after each burst of
// painting, once the frame is on the screen: the start-up benchmark takes the first line, the
// screenshot script waits for the frame after a change.
class PaintStamps : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !pending_) {
      pending_ = true;
      // Painted frames are flushed to the window right after the paint events; stamp after that.
      QTimer::singleShot(0, this, [this] {
        pending_ = false;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        printf("painted %.6f\n", double(now.tv_sec) + double(now.tv_nsec) / 1e9);
        fflush(stdout);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool pending_ = false;
};

}  // namespace

// veltro.exe: the window client.
int main(int argc, char** argv) {
  // The web engine's sandbox (off only for root) and the editor page's scheme.
  WebEngineSetup::prepare();
  // Web views share their graphics context with the windows; must be set before the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VELTRO"));
  Fonts::installSubstitutions();

  PaintStamps stamps;
  if (qEnvironmentVariableIsSet("VELTRO_PAINT_STAMPS")) app.installEventFilter(&stamps);

  const QStringList arguments = QCoreApplication::arguments();
  // "--gallery" opens the developer's view of the window toolkit.
  if (arguments.contains(QStringLiteral("--gallery"))) {
    Gallery gallery;
    gallery.show();
    return app.exec();
  }
  return ClientStart::runMainWindow(arguments);
}
