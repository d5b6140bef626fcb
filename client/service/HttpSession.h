#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkRequest;

// The process's one HTTP client: a single cookie store that every request and the web view
// share, and blocking requests with time and size limits. A redirect is followed only for a GET
// and only to the same scheme, host and port, so no cookie, Referer or body ever goes elsewhere. While a request is
// outstanding the caller's thread runs a nested loop that leaves user input queued; timer handlers check busy() so that
// none of our own handlers runs in the middle of a request.
class HttpSession : public QObject {
  Q_OBJECT
 public:
  using Headers = QList<QPair<QByteArray, QByteArray>>;

  struct Reply {
    bool completed = false;  // an HTTP reply arrived (any status)
    int status = 0;
    QByteArray reason;  // the status line's text ("Not Found"); empty when none was sent
    QByteArray body;
    QByteArray contentType;
    QString problem;       // why no reply counts, when one of our own limits ended it
    QString text() const;  // body decoded by its declared character set
  };

  static HttpSession& instance();

  // The address of a request as the service reads it: characters outside ASCII that are still
  // raw in the text go on the wire as their code page 936 bytes, percent-encoded (as UTF-8 only
  // when the code page cannot hold them); everything else is taken as written.
  static QUrl requestUrl(const QString& address);

  // The largest reply body a request takes by default (text pages), and the one for pictures.
  // A reply past its limit fails as any failed request does.
  static constexpr qint64 kTextLimitBytes = 4 << 20;
  static constexpr qint64 kPictureLimitBytes = 4 << 20;

  Reply get(const QUrl& url, const Headers& headers, qint64 maxBytes = kTextLimitBytes);
  Reply post(const QUrl& url, const QByteArray& body, const Headers& headers, qint64 maxBytes = kTextLimitBytes);

  QNetworkCookieJar* cookieJar() const;
  // Every cookie the store holds, for a second store that starts mirroring it.
  QList<QNetworkCookie> allCookies() const;
  QNetworkAccessManager* manager() const { return manager_; }
  // True while a blocking request is outstanding on this thread.
  static bool busy();

  // Time limits, in milliseconds: to get the request onto the wire (connect 15 s), without any
  // data after that (30 s), and for the whole request (120 s), so a peer that trickles a byte now
  // and then cannot hold the client. Tests shorten them.
  static constexpr int kConnectLimitMs = 15000;
  static constexpr int kIdleLimitMs = 30000;
  static constexpr int kTotalLimitMs = 120000;
  void setTimeLimits(int connectMs, int idleMs);
  void setTotalLimit(int totalMs);

 signals:
  // A reply set or changed cookies; the web view mirrors them into its own store.
  void cookiesChanged(const QList<QNetworkCookie>& cookies, const QUrl& url);

 private:
  HttpSession();
  Reply run(QNetworkRequest request, const QByteArray* postBody, qint64 maxBytes);

  QNetworkAccessManager* manager_ = nullptr;
  int connectLimitMs_ = kConnectLimitMs;
  int idleLimitMs_ = kIdleLimitMs;
  int totalLimitMs_ = kTotalLimitMs;
};

// Decodes a body as Charset::httpBodyEncoding reads it (a UTF-8 byte order mark, then the
// charset of its Content-Type); when neither says, UTF-8 when it is valid UTF-8, else code page 936.
QString decodeHttpBody(const QByteArray& body, const QByteArray& contentType);
