#include <QApplication>
#include <QStringList>

#include "client/startup/Form1.h"
#include "client/startup/RunClient.h"
#include "client/ui/DesktopSession.h"
#include "client/ui/Gallery.h"
#include "client/ui/MainWindowAssembly.h"
#include "client/ui/PaintStamps.h"
#include "client/ui/SkinAccessibility.h"
#include "client/ui/SkinPalette.h"
#include "client/ui/Verbosity.h"
#include "client/ui/skin/Fonts.h"
#include "client/ui/web/WebEngineSetup.h"

// veltro.exe: the window client. It starts in its agreement window, which opens the main window.
int main(int argc, char** argv) {
  Verbosity::apply(Verbosity::takeFromCommandLine(argc, argv));
  SkinAccessibility::install();
  DesktopSession::choosePlatform();
  // The web engine's sandbox (off only for root) and the editor page's scheme.
  WebEngineSetup::prepare();
  // Where the environment has web views composed with GL, they share its context with the
  // windows; must be set before the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));

  // "--gallery" opens the developer's view of the window toolkit.
  if (arguments.contains(QStringLiteral("--gallery"))) {
    QApplication app(argc, argv);
    Fonts::installSubstitutions();
    SkinPalette::apply();
    PaintStamps stamps;
    if (PaintStamps::wanted()) app.installEventFilter(&stamps);
    Gallery gallery;
    gallery.show();
    return app.exec();
  }

  PaintStamps stamps;
  const bool minimised = arguments.contains(Form1::kRestartArgument);
  return runClient(argc, argv, [&stamps, minimised]() -> MainWindowResult {
    if (PaintStamps::wanted()) qApp->installEventFilter(&stamps);
    return MainWindowAssembly::openMainWindow(minimised);
  });
}
