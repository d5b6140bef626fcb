#include "update/HandGet.h"

#include <algorithm>

#include "update/BodySink.h"

HandGet::HandGet(QObject* parent) : QObject(parent) {
  connect(&ws_, &SocketControl::Connected, this, &HandGet::onConnected);
  connect(&ws_, &SocketControl::DataArrival, this, &HandGet::onDataArrival);
  connect(&ws_, &SocketControl::Closed, this, &HandGet::onClosed);
  connect(&ws_, &SocketControl::Error, this, &HandGet::onError);
}

QString HandGet::requestText(const QString& path, const QString& hostField) {
  const QString crlf = QStringLiteral("\r\n");
  return QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.1") + crlf + QStringLiteral("HOST:") + hostField +
         crlf + QStringLiteral("Content-Type: application/octet-stream") + crlf + QStringLiteral("Connection:keep-alive") +
         crlf + crlf;
}

void HandGet::start(const QString& host, int port, const QString& path, BodySink* sink, qint64 maxBody) {
  host_ = host;
  port_ = port;
  path_ = path;
  sink_ = sink;
  maxBody_ = maxBody;
  active_ = true;
  emit Connecting(host_);
  ws_.Close();
  ws_.setRemoteHost(host_);
  ws_.setRemotePort(port_);
  ws_.Connect();
}

void HandGet::stop() {
  active_ = false;
  ws_.Close();
  if (sink_) sink_->end();
}

void HandGet::onConnected() {
  if (!active_) return;
  headDone_ = false;
  head_ = ReplyHead();
  received_ = 0;
  total_ = 0;
  emit Sending();
  const QString hostField = port_ == 80 ? host_ : host_ + QLatin1Char(':') + QString::number(port_);
  ws_.SendData(requestText(path_, hostField));
  if (!sink_->begin()) fail(Failure::Refused, tr("无法写入临时文件"));
}

void HandGet::onDataArrival() {
  if (!active_) return;
  const QByteArray bytes = ws_.GetDataBytes();
  if (headDone_) {
    takeBody(bytes);
    return;
  }
  switch (head_.feed(bytes)) {
    case ReplyHead::Outcome::Incomplete:
      return;
    case ReplyHead::Outcome::TooLong:
      return fail(Failure::Refused, tr("服务器的回应头过长"));
    case ReplyHead::Outcome::BadStatus:
      return fail(Failure::Refused, tr("服务器回应: %1").arg(head_.statusLine().left(80)));
    case ReplyHead::Outcome::NoLength:
      return fail(Failure::Refused, tr("服务器的回应没有给出文件长度"));
    case ReplyHead::Outcome::Ready:
      break;
  }
  if (head_.contentLength() > maxBody_) return fail(Failure::Refused, tr("服务器给出的文件过大"));
  headDone_ = true;
  total_ = head_.contentLength();
  takeBody(head_.takeBody());
}

void HandGet::takeBody(const QByteArray& bytes) {
  // Bytes past the announced length are no part of the file.
  const qint64 wanted = std::max<qint64>(0, std::min<qint64>(bytes.size(), total_ - received_));
  // The whole arrival is passed on shared; only a cut one is copied.
  const QByteArray piece = wanted == bytes.size() ? bytes : bytes.first(wanted);
  if (!piece.isEmpty() && !sink_->take(piece)) return fail(Failure::Refused, tr("无法写入临时文件"));
  received_ += wanted;
  emit Progress(received_, total_);
  if (received_ >= total_) finish();
}

void HandGet::finish() {
  active_ = false;
  ws_.Close();
  sink_->end();
  emit Done();
}

void HandGet::onClosed() {
  if (!active_) return;
  // What arrived with the close has been handled already: the socket control raises DataArrival
  // first. A close now means the body is short.
  fail(Failure::Transport, tr("连接在下载完成前中断"));
}

void HandGet::onError(int /*number*/, const QString& description) {
  if (!active_) return;
  fail(Failure::Transport, description);
}

void HandGet::fail(Failure kind, const QString& description) {
  active_ = false;
  ws_.Close();
  if (sink_) sink_->end();
  emit Failed(kind, description);
}
