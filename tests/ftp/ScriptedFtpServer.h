#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A small FTP server in the test's own process (127.0.0.1) for the replies no real server
// sends: split segments, unexpected codes, silence, junk, bad PASV replies, closing mid-reply.
// It answers like an ordinary server until a test scripts another answer for a command. It
// runs on the test's event loop, so it works while the client waits in its event steps.
class ScriptedFtpServer : public QObject {
  Q_OBJECT

 public:
  // A piece of an answer, sent delayMs after the previous piece; close ends the connection.
  struct Piece {
    QByteArray bytes;
    int delayMs = 0;
    bool close = false;
  };
  using Answer = QList<Piece>;
  static Answer says(const QByteArray& text) { return {Piece{text}}; }

  explicit ScriptedFtpServer(const QString& user = QStringLiteral("tester"),
                             const QString& password = QStringLiteral("secret"));
  ~ScriptedFtpServer() override;

  quint16 port() const;
  QString user() const { return user_; }
  QString password() const { return password_; }

  void setGreeting(const Answer& answer) { greeting_ = answer; }
  // Answers every later command with this verb (upper case) so, instead of the default.
  void on(const QByteArray& verb, const Answer& answer) { scripted_.insert(verb, answer); }
  // The answer when an upload's data connection ends (default "226 Transfer complete.").
  void onTransferEnd(const Answer& answer) { transferEnd_ = answer; }
  // The host fields of the 227 reply (default "127,0,0,1"); the port is the real listener's.
  void setPasvHost(const QByteArray& fields) { pasvHost_ = fields; }

  QMap<QString, QByteArray> files;  // remote path -> content
  QSet<QString> folders;
  QStringList commands;    // every command line received, without its line end
  int transfers = 0;       // uploads whose data connection ended
  bool stallData = false;  // never read the data connection (its buffers fill up)

 private:
  void accept();
  void readControl();
  void handle(const QByteArray& line);
  void answer(const Answer& answer);
  void defaultAnswer(const QByteArray& verb, const QString& arg);
  void openPassive();
  void dataEnded();

  QString user_;
  QString password_;
  std::unique_ptr<QTcpServer> listener_;
  std::unique_ptr<QTcpServer> passive_;
  QTcpSocket* control_ = nullptr;  // owned by listener_ (its child)
  QTcpSocket* data_ = nullptr;     // owned by passive_
  QByteArray inbox_;
  Answer greeting_;
  Answer transferEnd_;
  QMap<QByteArray, Answer> scripted_;
  QByteArray pasvHost_ = "127,0,0,1";
  QString storing_;  // the STOR in progress
  QByteArray received_;
  qint64 rest_ = 0;
  qint64 storRest_ = 0;
};
