#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "client/ftp/SocketControl.h"
#include "update/ReplyHead.h"

class BodySink;

// One GET written by hand on the socket control, its body streamed into a sink as it arrives.
// Done only when the header has been read and exactly the announced number of body bytes has
// arrived; anything else ends in Failed.
class HandGet : public QObject {
  Q_OBJECT

 public:
  enum class Failure {
    Transport,  // socket error, or the connection closed before the whole body: worth a new try
    Refused,    // the server answered, but not with a body we can take (status, length, size)
  };

  explicit HandGet(QObject* parent = nullptr);

  // The request text exactly as the service expects it. hostField is the host, with ":port"
  // when the port is not 80.
  static QString requestText(const QString& path, const QString& hostField);

  // Connects and asks for path. The sink begins afresh once the request has gone out and takes
  // the body piece by piece. maxBody: the longest body taken.
  void start(const QString& host, int port, const QString& path, BodySink* sink, qint64 maxBody);
  void stop();

  qint64 received() const { return received_; }
  qint64 total() const { return total_; }

 signals:
  void Connecting(const QString& host);
  void Sending();
  void Progress(qint64 received, qint64 total);
  void Done();
  void Failed(Failure kind, const QString& description);

 private:
  void onConnected();
  void onDataArrival();
  void onClosed();
  void onError(int number, const QString& description);
  void takeBody(const QByteArray& bytes);
  void finish();
  void fail(Failure kind, const QString& description);

  SocketControl ws_;
  QString host_;
  int port_ = 80;
  QString path_;
  BodySink* sink_ = nullptr;
  qint64 maxBody_ = 0;
  ReplyHead head_;
  bool headDone_ = false;
  bool active_ = false;
  qint64 total_ = 0;
  qint64 received_ = 0;
};
