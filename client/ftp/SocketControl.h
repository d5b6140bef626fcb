#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

// The event-driven TCP client the FTP class and the updater rely on: host and port for the next
// Connect, State 0 (closed) or 7 (connected), data in and out as code-page 936 text or bytes,
// and the events Connected, DataArrival, SendComplete, Closed and Error.
//
// SendData hands the bytes to the system at once when it can take them; SendComplete then fires
// before SendData returns, so a sender that waits for it does not wait a round of the event loop.
// Received bytes are kept until GetData takes them, also after the peer has closed.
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

  // Closes at once, in any state; harmless when closed. Unsent data is dropped.
  void Close();

 signals:
  void Connected();
  void DataArrival(qint64 bytesTotal);
  void SendComplete();
  // The peer ended the connection.
  void Closed();
  void Error(int Number, const QString& Description);

 private:
  void onBytesWritten();
  void onReadyRead();
  void onErrorOccurred(int error);
  void onDisconnected();
  void peerClosed();

  std::unique_ptr<QTcpSocket> socket_;
  QString remoteHost_;
  int remotePort_ = 0;
  bool closing_ = false;      // Close() in progress: its own disconnect is no event
  bool sendPending_ = false;  // SendComplete owed for data handed to SendData
  bool closedTold_ = false;   // Closed was raised for this connection
  QByteArray inbox_;          // received, not yet taken by GetData
};
