#include "client/ftp/SocketControl.h"

#include <QHostAddress>
#include <QTcpSocket>

#include "platform/Cp936.h"

namespace {

// Error numbers as the desktop socket control reported them, so logs read the same.
int errorNumber(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::DatagramTooLargeError: return 10040;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    case QAbstractSocket::UnfinishedSocketOperationError: return 10036;
    case QAbstractSocket::TemporaryError: return 10035;
    case QAbstractSocket::OperationError: return 40006;
    default: return 40000 + int(error);
  }
}

}  // namespace

SocketControl::SocketControl(QObject* parent) : QObject(parent), socket_(std::make_unique<QTcpSocket>()) {
  connect(socket_.get(), &QTcpSocket::connected, this, &SocketControl::Connected);
  connect(socket_.get(), &QTcpSocket::readyRead, this, &SocketControl::onReadyRead);
  connect(socket_.get(), &QTcpSocket::bytesWritten, this, &SocketControl::onBytesWritten);
  connect(socket_.get(), &QTcpSocket::disconnected, this, &SocketControl::onDisconnected);
  connect(socket_.get(), &QTcpSocket::errorOccurred, this,
          [this](QAbstractSocket::SocketError error) { onErrorOccurred(int(error)); });
}

SocketControl::~SocketControl() {
  // No events from a control that is going away.
  socket_->disconnect(this);
  socket_->abort();
}

QString SocketControl::RemoteHostIP() const {
  if (socket_->state() != QAbstractSocket::ConnectedState) return QString();
  return socket_->peerAddress().toString();
}

void SocketControl::Connect() {
  Close();
  if (remotePort_ < 1 || remotePort_ > 65535) {
    emit Error(10049, QStringLiteral("The requested address is not valid."));
    return;
  }
  sendPending_ = false;
  socket_->connectToHost(remoteHost_, quint16(remotePort_));
}

int SocketControl::State() const {
  switch (socket_->state()) {
    case QAbstractSocket::UnconnectedState: return kClosed;
    case QAbstractSocket::HostLookupState: return kResolving;
    case QAbstractSocket::ConnectingState: return kConnecting;
    case QAbstractSocket::ConnectedState: return kConnected;
    case QAbstractSocket::ClosingState: return kClosing;
    default: return kClosed;
  }
}

void SocketControl::SendData(const QString& text) { SendData(Cp936::encode(text)); }

void SocketControl::SendData(const QByteArray& bytes) {
  if (socket_->state() != QAbstractSocket::ConnectedState || bytes.isEmpty()) return;
  sendPending_ = true;
  socket_->write(bytes);
  // Hand the bytes to the system now rather than on the next round of the event loop.
  socket_->flush();
  onBytesWritten();
}

QString SocketControl::GetData() { return Cp936::decode(socket_->readAll()); }

QByteArray SocketControl::GetDataBytes() { return socket_->readAll(); }

qint64 SocketControl::bytesPending() const { return socket_->bytesToWrite(); }

void SocketControl::Close() {
  sendPending_ = false;
  if (socket_->state() == QAbstractSocket::UnconnectedState) return;
  closing_ = true;
  socket_->abort();
  closing_ = false;
}

void SocketControl::onBytesWritten() {
  // Qt does not report writes made from inside its own bytesWritten signal, so SendData checks
  // too; either way SendComplete fires once per emptied buffer.
  if (sendPending_ && socket_->bytesToWrite() == 0) {
    sendPending_ = false;
    emit SendComplete();
  }
}

void SocketControl::onReadyRead() {
  const qint64 total = socket_->bytesAvailable();
  if (total > 0) emit DataArrival(total);
}

void SocketControl::onErrorOccurred(int error) {
  const auto kind = QAbstractSocket::SocketError(error);
  // The peer closing (or resetting) the connection is an end, reported by Closed.
  if (kind == QAbstractSocket::RemoteHostClosedError) return;
  emit Error(errorNumber(kind), socket_->errorString());
}

void SocketControl::onDisconnected() {
  sendPending_ = false;
  if (!closing_) emit Closed();
}
