/*
 * Parses the key that a page's click sends and passes it to the view, dropping text that is no
 * whole number.
 */
#include "client/ui/web/WebHostBridge.h"

#include "client/ui/web/WebView.h"

WebHostBridge::WebHostBridge(WebView* view) : QObject(view), view_(view) {}

void WebHostBridge::click(const QString& key) {
  bool ok = false;
  const qint64 k = key.toLongLong(&ok);
  if (ok) view_->hostClicked(k);
}
