#include "client/ui/web/CookieMirror.h"

#include <QNetworkCookieJar>
#include <QWebEngineCookieStore>

#include "client/service/HttpSession.h"

CookieMirror::CookieMirror(QWebEngineCookieStore* store, HttpSession* session, QObject* parent)
    : QObject(parent), store_(store), session_(session) {
  connect(session_, &HttpSession::cookiesChanged, this, &CookieMirror::fromSession);
  connect(store_, &QWebEngineCookieStore::cookieAdded, this, &CookieMirror::pageAdded);
  connect(store_, &QWebEngineCookieStore::cookieRemoved, this, &CookieMirror::pageRemoved);
  // What the core already holds (a login before the first web view) goes over at once.
  for (const QNetworkCookie& cookie : session_->allCookies()) store_->setCookie(cookie);
}

void CookieMirror::fromSession(const QList<QNetworkCookie>& cookies, const QUrl& url) {
  // The store reads a cookie without a domain as the origin's own (host-only), as the jar does.
  for (const QNetworkCookie& cookie : cookies) store_->setCookie(cookie, url);
}

void CookieMirror::pageAdded(const QNetworkCookie& cookie) { session_->cookieJar()->insertCookie(cookie); }

void CookieMirror::pageRemoved(const QNetworkCookie& cookie) {
  // The store reports a cookie it replaced as removed, often after the jar already holds the new
  // one under the same name (a session cookie after a quick re-login): only the value the page
  // dropped leaves the jar.
  for (const QNetworkCookie& held : session_->allCookies()) {
    if (held.hasSameIdentifier(cookie) && held.value() == cookie.value()) session_->cookieJar()->deleteCookie(held);
  }
}
