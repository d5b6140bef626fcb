#pragma once

#include <QString>

// Desktop notifications over D-Bus (org.freedesktop.Notifications): sent without waiting for
// the answer; where no notification server runs nothing happens.
namespace DesktopNotifier {

void notify(const QString& summary, const QString& body);

}  // namespace DesktopNotifier
