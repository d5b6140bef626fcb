#include "client/ui/web/CookieMirror.h"

#include <QWebEngineCookieStore>

#include "client/service/ServiceSession.h"

CookieMirror::CookieMirror(QWebEngineCookieStore* store, QObject* parent) : QObject(parent), store_(store) {
  ServiceSession::onCookiesChanged(
      this, [this](const QList<QNetworkCookie>& cookies, const QUrl& url) { fromSession(cookies, url); });
  connect(store_, &QWebEngineCookieStore::cookieAdded, this, &CookieMirror::pageAdded);
  connect(store_, &QWebEngineCookieStore::cookieRemoved, this, &CookieMirror::pageRemoved);
  // What the core already holds (a login before the first web view) goes over at once.
  for (const QNetworkCookie& cookie : ServiceSession::cookies()) store_->setCookie(cookie);
}

void CookieMirror::fromSession(const QList<QNetworkCookie>& cookies, const QUrl& url) {
  // The store reads a cookie without a domain as the origin's own (host-only), as the jar does.
  for (const QNetworkCookie& cookie : cookies) store_->setCookie(cookie, url);
}

void CookieMirror::pageAdded(const QNetworkCookie& cookie) { ServiceSession::keepCookie(cookie); }

void CookieMirror::pageRemoved(const QNetworkCookie& cookie) {
  // The store reports a cookie it replaced as removed, often after the jar already holds the new
  // one under the same name (a session cookie after a quick re-login): only the value the page
  // dropped leaves the jar.
  for (const QNetworkCookie& held : ServiceSession::cookies()) {
    if (held.hasSameIdentifier(cookie) && held.value() == cookie.value()) ServiceSession::dropCookie(held);
  }
}
