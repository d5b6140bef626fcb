#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QUrl>

class QWebEngineCookieStore;

// Keeps the web profile's cookie store and the service session's cookie store equal, both ways: a cookie a
// service reply sets is seen by the pages, one a page sets (by reply or by script) goes with the
// next service request. Writing into the jar directly raises no change signal, so nothing echoes.
class CookieMirror : public QObject {
  Q_OBJECT
 public:
  CookieMirror(QWebEngineCookieStore* store, QObject* parent = nullptr);

 private:
  void fromSession(const QList<QNetworkCookie>& cookies, const QUrl& url);
  void pageAdded(const QNetworkCookie& cookie);
  void pageRemoved(const QNetworkCookie& cookie);

  QWebEngineCookieStore* store_;
};
