#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "client/ftp/SocketControl.h"
#include "update/ReplyHead.h"

class BodySink;

// One GET written by hand on the socket control, its body streamed into a sink as it arrives.
// Done only when the header has been read and exactly the announced number of body bytes has
// arrived; anything else ends in Failed. A connection that is not made within the connect limit,
// or that goes without a byte for the idle limit, fails like a broken one.
class HandGet : public QObject {
  Q_OBJECT

 public:
  enum class Failure {
    Network,    // socket error, a limit passed, the connection closed early, the server busy:
                // worth a new try
    Permanent,  // an answer that will not change (not found, no length, too large) or a sink
                // that cannot be written: no try will do better
  };

  struct Limits {
    int connectMs = 30000;
    int idleMs = 30000;
    qint64 maxBody = 0;  // the longest body taken
  };

  explicit HandGet(QObject* parent = nullptr);

  // The request text exactly as the service expects it. hostField is the host, with ":port"
  // when the port is not 80.
  static QString requestText(const QString& path, const QString& hostField);

  // Connects and asks for path. The sink begins afresh once a header with an acceptable length
  // has arrived (so a refused reply writes nothing) and takes the body piece by piece.
  void start(const QString& host, int port, const QString& path, BodySink* sink, const Limits& limits);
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
  void onPatienceOut();
  void takeHead(const QByteArray& bytes);
  void takeBody(const QByteArray& bytes);
  void finish();
  void fail(Failure kind, const QString& description);
  void end();

  SocketControl ws_;
  QTimer patience_;  // the connect limit until connected, then the idle limit
  QString host_;
  int port_ = 80;
  QString path_;
  BodySink* sink_ = nullptr;
  Limits limits_;
  ReplyHead head_;
  bool connected_ = false;
  bool headDone_ = false;
  bool active_ = false;
  qint64 total_ = 0;
  qint64 received_ = 0;
};
