#include <cstdio>
#include <ctime>

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>

#include "client/startup/ClientStart.h"
#include "client/startup/Form1.h"
#include "client/ui/ClientStart.h"
#include "client/ui/DesktopSession.h"
#include "client/ui/Gallery.h"
#include "client/ui/SkinAccessibility.h"
#include "client/ui/SkinPalette.h"
#include "client/ui/Verbosity.h"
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

// veltro.exe: the window client. It starts in its agreement window, which opens the main window.
int main(int argc, char** argv) {
  Verbosity::apply(Verbosity::takeFromCommandLine(argc, argv));
  SkinAccessibility::install();
  DesktopSession::choosePlatform();
  // The web engine's sandbox (off only for root) and the editor page's scheme.
  WebEngineSetup::prepare();
  // Web views share their graphics context with the windows; must be set before the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));

  // "--gallery" opens the developer's view of the window toolkit.
  if (arguments.contains(QStringLiteral("--gallery"))) {
    QApplication app(argc, argv);
    Fonts::installSubstitutions();
    SkinPalette::apply();
    PaintStamps stamps;
    if (qEnvironmentVariableIsSet("VELTRO_PAINT_STAMPS")) app.installEventFilter(&stamps);
    Gallery gallery;
    gallery.show();
    return app.exec();
  }

  PaintStamps stamps;
  const bool minimised = arguments.contains(Form1::kRestartArgument);
  return runClient(argc, argv, [&stamps, minimised]() -> QWidget* {
    if (qEnvironmentVariableIsSet("VELTRO_PAINT_STAMPS")) qApp->installEventFilter(&stamps);
    return ClientStart::openMainWindow(minimised);
  });
}
