#include "client/ui/web/WebEngineSetup.h"

#include <unistd.h>

#include <QWebEngineUrlScheme>

namespace WebEngineSetup {

void prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // A local scheme: pages from the network can neither load nor open it.
  QWebEngineUrlScheme scheme(kArchiveScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace WebEngineSetup
