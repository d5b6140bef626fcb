#include "client/ui/web/WebEngineSetup.h"

#include <unistd.h>

#include <QQuickWindow>
#include <QWebEngineUrlScheme>

namespace WebEngineSetup {

void prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // The engine sets this one at its start (to "true", Mesa's switch for compressed textures) while
  // other threads may read the environment (the window's work ahead): set now, while none runs,
  // its start only replaces the value. Adding a variable then would move the table they read.
  if (qEnvironmentVariableIsEmpty("force_s3tc_enable")) qputenv("force_s3tc_enable", "true");
  // The view shows the service's plain pages: composed in software, they reach the screen without
  // a GL context for the window and its every frame (a machine without a graphics driver runs
  // those in software too, only slower). The environment's own choice of Qt Quick's backend stands.
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE") &&
      qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  }
  // A local scheme: pages from the network can neither load nor open it.
  QWebEngineUrlScheme scheme(kArchiveScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace WebEngineSetup
