#pragma once

#include <functional>

#include <QString>
#include <QUrl>

// Opens an address in the desktop's web browser through xdg-open, and says when that cannot
// happen: xdg-open missing, or ending with a failure (no browser set up, the browser not
// starting). A browser that xdg-open leaves running outlives the client.
namespace BrowserLauncher {

// The text a person sees when the browser could not be started for address.
QString failureText(const QUrl& address);

// Starts xdg-open for address; onFailure runs later, on the event loop, with failureText()
// when it did not work.
void open(const QUrl& address, std::function<void(const QString&)> onFailure);

}  // namespace BrowserLauncher
