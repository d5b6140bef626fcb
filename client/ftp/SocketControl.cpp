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
  closedTold_ = false;
  inbox_.clear();
  // Unbuffered: a write goes straight to the system while it has room, without Qt's write
  // buffer and the notifier it switches on and off for every write.
  socket_->connectToHost(remoteHost_, quint16(remotePort_), QIODevice::ReadWrite | QIODevice::Unbuffered);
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
  // What the system does not take at once stays with Qt and goes out when the socket has room.
  if (socket_->write(bytes) < 0) {
    sendPending_ = false;
    return;
  }
  onBytesWritten();
}

QString SocketControl::GetData() { return Cp936::decode(GetDataBytes()); }

QByteArray SocketControl::GetDataBytes() {
  QByteArray bytes;
  bytes.swap(inbox_);
  return bytes;
}

qint64 SocketControl::bytesPending() const { return socket_->bytesToWrite(); }

void SocketControl::Close() {
  sendPending_ = false;
  inbox_.clear();
  if (socket_->state() == QAbstractSocket::UnconnectedState && !socket_->isOpen()) return;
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
  // Taken at once, so what arrived before the peer closed stays readable after the close.
  const QByteArray bytes = socket_->readAll();
  if (!bytes.isEmpty()) {
    inbox_.append(bytes);
    emit DataArrival(inbox_.size());
  }
  // An unbuffered socket finds the peer's close while reading and says nothing of it.
  if (socket_->state() == QAbstractSocket::UnconnectedState) peerClosed();
}

void SocketControl::peerClosed() {
  sendPending_ = false;
  if (closing_ || closedTold_) return;
  closedTold_ = true;
  emit Closed();
}

void SocketControl::onErrorOccurred(int error) {
  const auto kind = QAbstractSocket::SocketError(error);
  // The peer closing (or resetting) the connection is an end, reported by Closed.
  if (kind == QAbstractSocket::RemoteHostClosedError) {
    if (socket_->state() != QAbstractSocket::UnconnectedState) {
      closing_ = true;
      socket_->abort();
      closing_ = false;
    }
    peerClosed();
    return;
  }
  emit Error(errorNumber(kind), socket_->errorString());
}

void SocketControl::onDisconnected() { peerClosed(); }
