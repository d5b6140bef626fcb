/*
 * Drives one HTTP GET through socket signals: start() connects, onConnected() sends the request,
 * takeHead() collects the reply header and takeBody() passes the announced bytes to the sink. One
 * timer guards both phases and is restarted at each arrival. active_ is cleared before the socket
 * is closed, so signals that come late are ignored. An attempt that is not stopped ends in either
 * Done or Failed.
 */
#include "update/HandGet.h"

#include <algorithm>

#include "update/BodySink.h"

namespace {

// 30000 gives "30" and 1500 gives "1.5".
QString seconds(int ms) { return QString::number(ms / 1000.0); }

// Statuses that say "not now" rather than "never".
bool isPassing(int status) { return status == 408 || status == 429 || (status >= 500 && status <= 599); }

}  // namespace

HandGet::HandGet(QObject* parent) : QObject(parent) {
  patience_.setSingleShot(true);
  connect(&patience_, &QTimer::timeout, this, &HandGet::onPatienceOut);
  connect(&ws_, &SocketControl::Connected, this, &HandGet::onConnected);
  connect(&ws_, &SocketControl::DataArrival, this, &HandGet::onDataArrival);
  connect(&ws_, &SocketControl::Closed, this, &HandGet::onClosed);
  connect(&ws_, &SocketControl::Error, this, &HandGet::onError);
}

QString HandGet::requestText(const QString& path, const QString& hostField) {
  const QString crlf = QStringLiteral("\r\n");
  return QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.1") + crlf + QStringLiteral("HOST:") + hostField +
         crlf + QStringLiteral("Content-Type: application/octet-stream") + crlf +
         QStringLiteral("Connection:keep-alive") + crlf + crlf;
}

// The sink is kept as a plain pointer and not owned, so it must outlive the transfer.
void HandGet::start(const QString& host, int port, const QString& path, BodySink* sink, const Limits& limits) {
  host_ = host;
  port_ = port;
  path_ = path;
  sink_ = sink;
  limits_ = limits;
  active_ = true;
  connected_ = false;
  emit Connecting(host_);
  ws_.Close();
  ws_.setRemoteHost(host_);
  ws_.setRemotePort(port_);
  patience_.start(limits_.connectMs);
  ws_.Connect();
}

// Ends without Done or Failed; the caller gets no signal.
void HandGet::stop() {
  active_ = false;
  end();
}

void HandGet::onConnected() {
  if (!active_) return;
  connected_ = true;
  headDone_ = false;
  head_ = ReplyHead();
  received_ = 0;
  total_ = 0;
  patience_.start(limits_.idleMs);
  emit Sending();
  const QString hostField = port_ == 80 ? host_ : host_ + QLatin1Char(':') + QString::number(port_);
  ws_.SendData(requestText(path_, hostField));
}

void HandGet::onDataArrival() {
  if (!active_) return;
  // Restarted at every arrival, so the limit measures silence and not the length of the whole
  // download.
  patience_.start(limits_.idleMs);
  const QByteArray bytes = ws_.GetDataBytes();
  if (headDone_) {
    takeBody(bytes);
  } else {
    takeHead(bytes);
  }
}

void HandGet::takeHead(const QByteArray& bytes) {
  switch (head_.feed(bytes)) {
    case ReplyHead::Outcome::Incomplete: return;
    case ReplyHead::Outcome::TooLong: return fail(Failure::Permanent, tr("服务器的回应头过长"));
    case ReplyHead::Outcome::BadStatus:
      // A 503 may pass and is reported as Network; a 404 is Permanent.
      return fail(isPassing(head_.status()) ? Failure::Network : Failure::Permanent,
                  tr("服务器回应: %1").arg(head_.statusLine().left(80)));
    case ReplyHead::Outcome::NoLength: return fail(Failure::Permanent, tr("服务器的回应没有给出文件长度"));
    case ReplyHead::Outcome::Ready: break;
  }
  if (head_.contentLength() > limits_.maxBody) {
    return fail(
        Failure::Permanent,
        tr("服务器给出的文件过大（%1 字节，最多接受 %2 字节）").arg(head_.contentLength()).arg(limits_.maxBody));
  }
  if (!sink_->begin()) return fail(Failure::Permanent, tr("无法写入临时文件"));
  headDone_ = true;
  total_ = head_.contentLength();
  // Body bytes can arrive together with the end of the header. The call is needed even without
  // any, since an announced length of 0 is completed here.
  takeBody(head_.takeBody());
}

void HandGet::takeBody(const QByteArray& bytes) {
  // Bytes past the announced length are no part of the file.
  const qint64 wanted = std::max<qint64>(0, std::min<qint64>(bytes.size(), total_ - received_));
  // The whole arrival is passed on shared; only a cut one is copied.
  const QByteArray piece = wanted == bytes.size() ? bytes : bytes.first(wanted);
  if (!piece.isEmpty() && !sink_->take(piece)) return fail(Failure::Permanent, tr("无法写入临时文件"));
  received_ += wanted;
  emit Progress(received_, total_);
  if (received_ >= total_) finish();
}

// The signal comes last, after the sink has been ended, so a slot that calls start() does not have
// its new connection closed here. fail() keeps the same order.
void HandGet::finish() {
  active_ = false;
  end();
  emit Done();
}

void HandGet::onClosed() {
  if (!active_) return;
  // What arrived with the close has been handled already: the socket control raises DataArrival
  // first. A close now means the body is short.
  fail(Failure::Network, tr("连接在下载完成前中断"));
}

void HandGet::onError(int /*number*/, const QString& description) {
  if (!active_) return;
  fail(Failure::Network, description);
}

void HandGet::onPatienceOut() {
  if (!active_) return;
  // connected_ tells which of the two limits the shared timer was running for.
  fail(Failure::Network, connected_ ? tr("%1 秒没有收到数据").arg(seconds(limits_.idleMs))
                                    : tr("%1 秒内没有连接上服务器").arg(seconds(limits_.connectMs)));
}

void HandGet::fail(Failure kind, const QString& description) {
  active_ = false;
  end();
  emit Failed(kind, description);
}

void HandGet::end() {
  patience_.stop();
  ws_.Close();
  // The sink is null if stop() comes before any start(). Its end() is called even when begin()
  // never was, and again by a stop() after the transfer is over, so it must bear both.
  if (sink_) sink_->end();
}
