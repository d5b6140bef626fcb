#pragma once

#include <functional>

#include <QList>
#include <QMetaObject>
#include <QNetworkCookie>
#include <QUrl>

class QObject;

// What the rest of the client may use of the service's one HTTP session besides making
// requests (those are the functions of the family files beside this one): whether a request is
// outstanding, and the session's cookie store, which the web view shares.
namespace ServiceSession {

// True while a service request is outstanding on this thread: our timers skip their tick then,
// so that none of our own handlers runs in the middle of a request.
bool busy();

// Every cookie the session holds.
QList<QNetworkCookie> cookies();
// A cookie a page set or dropped; the session raises no change for these, so nothing echoes.
void keepCookie(const QNetworkCookie& cookie);
void dropCookie(const QNetworkCookie& cookie);
// Calls changed with every cookie a service reply sets or changes, for as long as context lives.
QMetaObject::Connection onCookiesChanged(QObject* context,
                                         std::function<void(const QList<QNetworkCookie>&, const QUrl&)> changed);

}  // namespace ServiceSession
