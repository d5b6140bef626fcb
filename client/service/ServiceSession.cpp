/*
 * Forwards to HttpSession, so cookies read, inserted or deleted here are those of its one shared
 * instance.
 */
#include "client/service/ServiceSession.h"

#include <QNetworkCookieJar>

#include "client/service/HttpSession.h"

namespace ServiceSession {

bool busy() { return HttpSession::busy(); }

QList<QNetworkCookie> cookies() { return HttpSession::instance().allCookies(); }

void keepCookie(const QNetworkCookie& cookie) { HttpSession::instance().cookieJar()->insertCookie(cookie); }

void dropCookie(const QNetworkCookie& cookie) { HttpSession::instance().cookieJar()->deleteCookie(cookie); }

QMetaObject::Connection onCookiesChanged(QObject* context,
                                         std::function<void(const QList<QNetworkCookie>&, const QUrl&)> changed) {
  // With context as the receiver, Qt runs changed in context's thread, queued if the signal comes
  // from another one.
  return QObject::connect(&HttpSession::instance(), &HttpSession::cookiesChanged, context, std::move(changed));
}

}  // namespace ServiceSession
