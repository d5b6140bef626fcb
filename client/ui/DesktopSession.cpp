#include "client/ui/DesktopSession.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QtGlobal>

#include "client/ui/WorkAhead.h"

namespace DesktopSession {

void choosePlatform() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  // With either display missing, Qt's own choice stands.
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY")) return;
  qputenv("QT_QPA_PLATFORM", "xcb");
}

void connectBusAhead() {
  WorkAhead::start([] { QDBusConnection::sessionBus(); });
}

bool windowsPlaceThemselves() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace DesktopSession
