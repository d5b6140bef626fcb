#include "client/service/HttpSession.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include "platform/Charset.h"
#include "platform/Cp936.h"

namespace {

// A depth and not a flag, because a handler run by the nested loop could start another request;
// the outer one must still count as busy when the inner one ends. Each thread has its own.
int& busyDepth() {
  static thread_local int depth = 0;
  return depth;
}

// Tells the session whenever a reply sets cookies, so other cookie stores can follow.
class SharedCookieJar : public QNetworkCookieJar {
 public:
  explicit SharedCookieJar(HttpSession* owner) : QNetworkCookieJar(owner), owner_(owner) {}

  using QNetworkCookieJar::allCookies;

  bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override {
    const bool changed = QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    // Emitted after the base class has stored the cookies, so a receiver that reads the jar
    // already finds them.
    if (changed) emit owner_->cookiesChanged(cookies, url);
    return changed;
  }

 private:
  HttpSession* owner_;
};

}  // namespace

QString decodeHttpBody(const QByteArray& body, const QByteArray& contentType) {
  switch (Charset::httpBodyEncoding(body, contentType)) {
    case Charset::Encoding::Utf8: return QString::fromUtf8(Charset::hasUtf8Bom(body) ? body.mid(3) : body);
    case Charset::Encoding::Cp936: return Cp936::decode(body);
    case Charset::Encoding::Latin1: return QString::fromLatin1(body);
    case Charset::Encoding::Unknown: break;
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder does its work while its result is converted to a QString, so hasError() means
  // something only after this line.
  QString text = utf8.decode(body);
  if (!utf8.hasError()) return text;
  return Cp936::decode(body);
}

// U+4E2D, which the code page holds as D6 D0, becomes "%D6%D0"; U+1F600 is a surrogate pair
// outside it and becomes "%F0%9F%98%80". ASCII passes unchanged, so escapes already in the address
// are not escaped twice.
QUrl HttpSession::requestUrl(const QString& address) {
  QByteArray wire;
  wire.reserve(address.size());
  const auto percent = [&wire](const QByteArray& bytes) {
    for (char b : bytes) wire += '%' + QByteArray::number(quint8(b), 16).toUpper().rightJustified(2, '0');
  };
  for (qsizetype i = 0; i < address.size(); ++i) {
    const QChar c = address[i];
    if (c.unicode() < 0x80) {
      wire += char(c.unicode());
    } else if (c.isHighSurrogate() && i + 1 < address.size() && address[i + 1].isLowSurrogate()) {
      percent(address.mid(i, 2).toUtf8());
      // The low surrogate was encoded together with the high one and must not be visited again.
      ++i;
    } else if (Cp936::signedCode(c.unicode()) != '?') {
      percent(Cp936::encode(QStringView(&c, 1)));
    } else {
      percent(QString(c).toUtf8());
    }
  }
  return QUrl::fromEncoded(wire, QUrl::TolerantMode);
}

QString HttpSession::Reply::text() const { return decodeHttpBody(body, contentType); }

// The first call creates the network manager on its own thread, and Qt allows a manager to be used
// only from the thread it lives on.
HttpSession& HttpSession::instance() {
  static HttpSession* session = new HttpSession();  // lives as long as the process
  return *session;
}

HttpSession::HttpSession() : manager_(new QNetworkAccessManager(this)) {
  // The manager takes ownership of the jar.
  manager_->setCookieJar(new SharedCookieJar(this));
}

QNetworkCookieJar* HttpSession::cookieJar() const { return manager_->cookieJar(); }

QList<QNetworkCookie> HttpSession::allCookies() const {
  // The cast holds only while the jar set in the constructor is still the manager's jar.
  return static_cast<const SharedCookieJar*>(manager_->cookieJar())->allCookies();
}

bool HttpSession::busy() { return busyDepth() > 0; }

// run() reads these when a request starts, so a change applies from the next request on.
void HttpSession::setTimeLimits(int connectMs, int idleMs) {
  connectLimitMs_ = connectMs;
  idleLimitMs_ = idleMs;
}

void HttpSession::setTotalLimit(int totalMs) { totalLimitMs_ = totalMs; }

HttpSession::Reply HttpSession::get(const QUrl& url, const Headers& headers, qint64 maxBytes) {
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  return run(request, nullptr, maxBytes);
}

HttpSession::Reply HttpSession::post(const QUrl& url, const QByteArray& body, const Headers& headers, qint64 maxBytes) {
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  return run(request, &body, maxBytes);
}

namespace {

int defaultPort(const QUrl& url) { return url.scheme() == QLatin1String("https") ? 443 : 80; }

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

}  // namespace

HttpSession::Reply HttpSession::run(QNetworkRequest request, const QByteArray* postBody, qint64 maxBytes) {
  Reply result;
  if (!request.url().isValid() || request.url().scheme().isEmpty()) return result;
  request.setTransferTimeout(idleLimitMs_);
  // Each redirect is judged below; a few in a row are plenty for any page of the service.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  const QUrl origin = request.url();

  ++busyDepth();
  QNetworkReply* reply = postBody ? manager_->post(request, *postBody) : manager_->get(request);
  QString refused;  // a redirect we do not follow, a body past its limit, the total time
  const auto refuse = [&refused, reply](const QString& why) {
    if (refused.isEmpty()) refused = why;
    reply->abort();
  };
  QEventLoop loop;
  QTimer connectLimit;
  connectLimit.setSingleShot(true);
  QTimer totalLimit;
  totalLimit.setSingleShot(true);
  connect(&connectLimit, &QTimer::timeout, reply, &QNetworkReply::abort);
  connect(&totalLimit, &QTimer::timeout, reply,
          [=, this] { refuse(QStringLiteral("no whole reply within %1 s").arg(totalLimitMs_ / 1000.0)); });
  connect(reply, &QNetworkReply::requestSent, &connectLimit, &QTimer::stop);
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A body is never posted twice, and nothing of the session goes to another origin.
  connect(reply, &QNetworkReply::redirected, reply, [=](const QUrl& target) {
    if (postBody || !sameOrigin(origin, target))
      refuse(QStringLiteral("redirect not followed: ") + target.toDisplayString());
    else emit reply->redirectAllowed();
  });
  connect(reply, &QNetworkReply::downloadProgress, reply, [=](qint64 received, qint64 total) {
    if (received > maxBytes || total > maxBytes) refuse(QStringLiteral("reply larger than %1 bytes").arg(maxBytes));
  });
  connectLimit.start(connectLimitMs_);
  totalLimit.start(totalLimitMs_);
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  --busyDepth();

  // An HTTP status counts only when the whole reply arrived; a reply cut short is a failure.
  result.problem = refused;
  const QNetworkReply::NetworkError error = refused.isEmpty() ? reply->error() : QNetworkReply::OperationCanceledError;
  const bool httpLevel = error == QNetworkReply::NoError ||
                         (error >= QNetworkReply::ContentAccessDenied && error < QNetworkReply::ProtocolUnknownError) ||
                         error >= QNetworkReply::InternalServerError;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const bool redirect = status.toInt() >= 300 && status.toInt() < 400;
  if (httpLevel && status.isValid() && !redirect) {
    result.completed = true;
    result.status = status.toInt();
    result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.body = reply->readAll();
  }
  reply->disconnect();  // its handlers refer to this call's locals
  reply->deleteLater();
  // A reply cut short here may leave its connection with the rest of the body still coming; the
  // next request must not wait behind it on that connection.
  if (!refused.isEmpty()) manager_->clearConnectionCache();
  return result;
}
