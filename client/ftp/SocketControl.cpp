#include "client/ftp/SocketControl.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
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

// The same numbering for what a write of ours was told by the system.
int errorNumber(int systemError) {
  switch (systemError) {
    case ECONNRESET:
    case EPIPE: return 10054;  // a pipe breaks only once the peer has reset the connection
    case ECONNABORTED: return 10053;
    case ETIMEDOUT: return 10060;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case ENETUNREACH: return 10051;
    case EHOSTUNREACH: return 10065;
    default: return 10050;
  }
}

QString systemText(int systemError) { return QString::fromLocal8Bit(std::strerror(systemError)); }

// After Close, what the send buffer still held goes out on a duplicate of the connection's
// descriptor, as the system delivers its own buffer after a close; the connection ends when it
// is out, or when the peer takes nothing for a while.
class SendDrain : public QObject {
 public:
  // Takes the descriptor; writes what it can at once and the rest as the peer takes it.
  static void start(int fd, QByteArray bytes) {
    auto* drain = new SendDrain(fd, std::move(bytes));  // deletes itself when done
    drain->write();
  }

 private:
  static constexpr int kStallMs = 30000;

  SendDrain(int fd, QByteArray bytes)
      : QObject(QCoreApplication::instance()),
        fd_(fd),
        bytes_(std::move(bytes)),
        writable_(fd, QSocketNotifier::Write) {
    connect(&writable_, &QSocketNotifier::activated, this, &SendDrain::write);
    stall_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this, &SendDrain::finish);
    stall_.start(kStallMs);
  }
  ~SendDrain() override { closeDescriptor(); }

  void write() {
    while (at_ < bytes_.size()) {
      const ssize_t n = ::send(fd_, bytes_.constData() + at_, size_t(bytes_.size() - at_), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        at_ += n;
        stall_.start(kStallMs);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (QCoreApplication::instance()) return;
        break;
      }
      break;  // the peer is gone: nothing more to deliver
    }
    finish();
  }
  // The peer sees the end as soon as the bytes are out, not when the object goes.
  void closeDescriptor() {
    if (fd_ < 0) return;
    writable_.setEnabled(false);
    ::close(fd_);
    fd_ = -1;
  }
  void finish() {
    closeDescriptor();
    stall_.stop();
    // Without an event loop there is no later: the rest is dropped, as an abort would.
    if (QCoreApplication::instance()) deleteLater();
    else delete this;
  }

  int fd_;
  QByteArray bytes_;
  qsizetype at_ = 0;
  QSocketNotifier writable_;
  QTimer stall_;
};

}  // namespace

SocketControl::SocketControl(QObject* parent) : QObject(parent), socket_(std::make_unique<QTcpSocket>()) {
  connect(socket_.get(), &QTcpSocket::connected, this, &SocketControl::onConnected);
  connect(socket_.get(), &QTcpSocket::readyRead, this, &SocketControl::onReadyRead);
  connect(socket_.get(), &QTcpSocket::disconnected, this, &SocketControl::onDisconnected);
  connect(socket_.get(), &QTcpSocket::errorOccurred, this,
          [this](QAbstractSocket::SocketError error) { onErrorOccurred(int(error)); });
  flushSoon_.setSingleShot(true);
  flushSoon_.setInterval(0);
  connect(&flushSoon_, &QTimer::timeout, this, [this] {
    if (!writable_ || writable_->isEnabled()) return;
    if (flush()) settle();
  });
}

SocketControl::~SocketControl() {
  // No events from a control that is going away.
  socket_->disconnect(this);
  Close();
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
  closedTold_ = false;
  // Unbuffered: reads come straight from the system; writes go through our own send buffer.
  socket_->connectToHost(remoteHost_, quint16(remotePort_), QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void SocketControl::onConnected() {
  // Our writes are whole lines or blocks of up to our buffer's size: each goes out as it is
  // written, not held back for the acknowledgement of the one before.
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  // Our own writes need our own notice of room in the system's buffer; on only while it is full.
  writable_ = std::make_unique<QSocketNotifier>(socket_->socketDescriptor(), QSocketNotifier::Write);
  writable_->setEnabled(false);
  connect(writable_.get(), &QSocketNotifier::activated, this, [this] {
    writable_->setEnabled(false);
    if (flush()) settle();
  });
  emit Connected();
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
  if (socket_->state() != QAbstractSocket::ConnectedState || !writable_ || bytes.isEmpty()) return;
  outbox_.append(bytes);
  sendPending_ = true;
  if (unsent() >= kSendBufferBytes) {
    // A full buffer goes out now, unless the system is full too and will say when it has room.
    if (!writable_->isEnabled() && !flush()) return;
  } else if (!flushSoon_.isActive()) {
    flushSoon_.start();
  }
  settle();
}

bool SocketControl::flush() {
  const int fd = int(socket_->socketDescriptor());
  while (unsent() > 0) {
    const ssize_t n = ::send(fd, outbox_.constData() + outAt_, size_t(unsent()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      outAt_ += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      outbox_.remove(0, outAt_);
      outAt_ = 0;
      writable_->setEnabled(true);
      return true;
    }
    sendFailed(n < 0 ? errno : EPIPE);
    return false;
  }
  outbox_.resize(0);  // keeps its room for the next round
  outAt_ = 0;
  return true;
}

void SocketControl::settle() {
  // A chunk is sent once it is in our buffer and the buffer has room for more, as with a
  // socket's own send buffer.
  if (sendPending_ && unsent() < kSendBufferBytes) {
    sendPending_ = false;
    emit SendComplete();
  }
}

void SocketControl::sendFailed(int systemError) {
  // A broken pipe is how a write learns of the reset; it is told as the reset.
  if (systemError == EPIPE) systemError = ECONNRESET;
  dropConnection();
  emit Error(errorNumber(systemError), systemText(systemError));
}

void SocketControl::dropConnection() {
  sendPending_ = false;
  flushSoon_.stop();
  writable_.reset();
  outbox_.clear();
  outAt_ = 0;
  if (socket_->state() == QAbstractSocket::UnconnectedState && !socket_->isOpen()) return;
  closing_ = true;
  socket_->abort();
  closing_ = false;
}

QString SocketControl::GetData() { return Cp936::decode(GetDataBytes()); }

QByteArray SocketControl::GetDataBytes() {
  QByteArray bytes;
  bytes.swap(inbox_);
  return bytes;
}

qint64 SocketControl::bytesPending() const { return unsent(); }

void SocketControl::Close() {
  inbox_.clear();
  if (socket_->state() == QAbstractSocket::ConnectedState && unsent() > 0) {
    const int fd = ::dup(int(socket_->socketDescriptor()));
    if (fd >= 0) SendDrain::start(fd, outbox_.mid(outAt_));
  }
  dropConnection();
}

void SocketControl::onReadyRead() {
  // A reset by the peer is told apart from its orderly end before the read, which would take
  // it for an end.
  int pendingError = 0;
  if (const qintptr fd = socket_->socketDescriptor(); fd >= 0) {
    socklen_t size = sizeof pendingError;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_ERROR, &pendingError, &size) != 0) pendingError = 0;
  }
  // Taken at once, so what arrived before the peer closed stays readable after the close.
  // At most 1 MiB an arrival: against a fast peer readAll would gather a whole download before
  // its reader saw a byte. What stays in the system buffer raises the next arrival.
  const QByteArray bytes = socket_->read(kMaxArrival);
  if (!bytes.isEmpty()) {
    inbox_.append(bytes);
    emit DataArrival(inbox_.size());
  }
  if (pendingError == ECONNRESET) {
    if (!closedTold_ && socket_->isOpen()) sendFailed(pendingError);
    return;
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
  // The peer closing the connection is an end, reported by Closed; with our bytes still to go
  // it broke a send.
  if (kind == QAbstractSocket::RemoteHostClosedError) {
    if (unsent() > 0) {
      sendFailed(ECONNRESET);
      return;
    }
    if (socket_->state() != QAbstractSocket::UnconnectedState) dropConnection();
    peerClosed();
    return;
  }
  emit Error(errorNumber(kind), socket_->errorString());
}

void SocketControl::onDisconnected() { peerClosed(); }
