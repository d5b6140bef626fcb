#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;
class QTcpSocket;

// The event-driven TCP client the FTP class and the updater rely on: host and port for the next
// Connect, State 0 (closed) or 7 (connected), data in and out as code-page 936 text or bytes,
// and the events Connected, DataArrival, SendComplete, Closed and Error.
//
// SendData takes the bytes into the control's own send buffer, as a socket's send buffer would,
// and hands them to the system in writes of up to 64 KiB: many small sends cost one system call.
// While that buffer has room, SendComplete fires before SendData returns, so a sender that waits
// for it does not wait a round of the event loop; once it is full, SendComplete waits until the
// system has taken enough. Buffered bytes go out at the next turn of the event loop at the latest,
// and on Close (after which they are still delivered, as the system delivers what it holds).
// Received bytes are kept until GetData takes them, also after the peer has closed. A reset by the
// peer is an Error (10054), an orderly end is Closed.
class SocketControl : public QObject {
  Q_OBJECT

 public:
  // Winsock-style states; callers test for 7 and for non-zero.
  enum : int {
    kClosed = 0,
    kResolving = 4,
    kConnecting = 6,
    kConnected = 7,
    kClosing = 8,
  };

  // Bytes the send buffer gathers before it hands them to the system.
  static constexpr qsizetype kSendBufferBytes = 64 * 1024;
  // Most bytes one DataArrival takes from the system.
  static constexpr qsizetype kMaxArrival = 1024 * 1024;

  explicit SocketControl(QObject* parent = nullptr);
  ~SocketControl() override;

  QString RemoteHost() const { return remoteHost_; }
  void setRemoteHost(const QString& host) { remoteHost_ = host; }
  int RemotePort() const { return remotePort_; }
  void setRemotePort(int port) { remotePort_ = port; }
  // The address of the peer while connected ("" otherwise).
  QString RemoteHostIP() const;

  // Starts a connection to RemoteHost:RemotePort; closes a previous one first.
  void Connect();
  int State() const;

  // Text goes out as code-page 936 bytes, nothing added; bytes go out unchanged. Ignored unless
  // connected.
  void SendData(const QString& text);
  void SendData(const QByteArray& bytes);
  // Everything received since the last call (text: decoded as code page 936).
  QString GetData();
  QByteArray GetDataBytes();
  // Bytes handed to SendData that the system has not taken yet.
  qint64 bytesPending() const;

  // Closes at once, in any state; harmless when closed. What SendData took is still delivered.
  void Close();

 signals:
  void Connected();
  void DataArrival(qint64 bytesTotal);
  void SendComplete();
  // The peer ended the connection.
  void Closed();
  void Error(int Number, const QString& Description);

 private:
  void onConnected();
  void onReadyRead();
  void onErrorOccurred(int error);
  void onDisconnected();
  void peerClosed();
  // Hands buffered bytes to the system while it takes them; false after a failed write.
  bool flush();
  void settle();
  void sendFailed(int systemError);
  void dropConnection();
  qsizetype unsent() const { return outbox_.size() - outAt_; }

  std::unique_ptr<QTcpSocket> socket_;
  std::unique_ptr<QSocketNotifier> writable_;  // on while the system's buffer is full
  QTimer flushSoon_;                           // buffered bytes go out at the next loop turn
  QString remoteHost_;
  int remotePort_ = 0;
  bool closing_ = false;      // Close() in progress: its own disconnect is no event
  bool sendPending_ = false;  // SendComplete owed for data handed to SendData
  bool closedTold_ = false;   // Closed was raised for this connection
  QByteArray inbox_;          // received, not yet taken by GetData
  QByteArray outbox_;         // taken by SendData; bytes before outAt_ are with the system
  qsizetype outAt_ = 0;
};
