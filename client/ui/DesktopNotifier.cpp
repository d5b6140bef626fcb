/*
 * Builds one Notify call for the session bus and sends it, or returns quietly when there is no bus
 * connection.
 */
#include "client/ui/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

#include "client/install/DesktopEntry.h"

namespace DesktopNotifier {

void notify(const QString& summary, const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QLatin1String(DesktopEntry::kWindowClass)}};
  // The order and types follow the Notify signature: 0u, unsigned, replaces no earlier
  // notification, the empty list offers no actions, and -1 leaves the display time to the server.
  call << QStringLiteral("VELTRO网络存储专家") << 0u << QLatin1String(DesktopEntry::kIconName) << summary << body
       << QStringList() << hints << -1;
  // No answer is waited for: a missing server must not hold the window up.
  bus.asyncCall(call);
}

}  // namespace DesktopNotifier
