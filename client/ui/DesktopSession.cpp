/*
 * Steers Qt's platform choice through the environment, then reads the outcome back by platform
 * name.
 */
#include "client/ui/DesktopSession.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace DesktopSession {

void choosePlatform() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  // With either display missing, Qt's own choice stands.
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY")) return;
  qputenv("QT_QPA_PLATFORM", "xcb");
}

bool windowsPlaceThemselves() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace DesktopSession
