#pragma once

#include <functional>

#include <QFile>
#include <QObject>
#include <QString>

#include "client/ftp/FtpReplyAssembler.h"
#include "client/ftp/SocketControl.h"

// The client's FTP client: a control connection (wskctl) and a passive data connection
// (wskdat). Every operation sends its command and waits for the reply, running the event loop in
// steps meanwhile, until the reply comes or TimeoutSec passes. Progress and failures are told by
// the signals fStateChanged, fSendProcess and Error.
//
// Replies are cut from the byte stream into complete (multi-line) replies and judged one after
// another in the order they came; ReplyText is the reply being judged.
class ftpCtrl : public QObject {
  Q_OBJECT

 public:
  // A file of the remote name that sendfile finds on the server and did not expect: longer than
  // the local file, or shorter (without fResume). The layer above decides what happens to it;
  // this layer asks nobody.
  enum class RemoteFound { Larger, SameName };
  enum class RemoteChoice { Overwrite, Resume, GiveUp };
  using RemoteFileAsk = std::function<RemoteChoice(RemoteFound)>;
  // The texts of the two questions the layer above puts to the user about such a file.
  static const QString kRemoteLargerQuestion;  // OK: overwrite, Cancel: give up
  static const QString kSameNameQuestion;      // Yes: overwrite, No: resume, Cancel: give up

  explicit ftpCtrl(QObject* parent = nullptr);
  ~ftpCtrl() override;

  void setftphost(const QString& RemoteHost);
  void setftpport(qint32 RemotePort);
  void setftpuser(const QString& UserName);
  void setftppassword(const QString& PassWord);
  // Who decides about an unexpected remote file; without anyone the sending gives up.
  void setRemoteFileAsk(RemoteFileAsk ask) { remoteFileAsk_ = std::move(ask); }

  // Connects and logs in.
  bool ftpConnect();
  // The size of a remote file; -1 without a connection; 0 when it is missing, empty or the
  // server does not tell.
  qint64 fcsize(const QString& RemoteFile);
  bool fcMKD(const QString& rpath);
  bool fcDELE(const QString& rfile);
  bool fcABOR();
  // Aborts, closes the data connection, says QUIT and closes; always false.
  bool closeFTP();
  // Uploads LocalFile as RemoteFile over a passive data connection, resuming from what the
  // server holds (fResume: resume without asking when the remote file is smaller). True when the
  // server confirmed the transfer, or when the remote file already has the local size.
  bool sendfile(const QString& LocalFile, const QString& RemoteFile, bool fResume);
  void setTimeout(qint16 nTime);
  bool fcCWD(const QString& RemotePath);
  bool fcCDUP();
  bool fcNOOP();
  bool fcReNameFile(const QString& RemoteFile, const QString& newName);
  // The current folder, or "False".
  QString fcPWD();
  bool fcRMD(const QString& RemotePath);

  qint16 TimeoutSec() const { return timeoutSec_; }
  const QString& ReplyText() const { return replyText_; }

 signals:
  void Error(const QString& message);
  // One more than the number of bytes of the file handed to the data connection so far.
  void fSendProcess(qint64 lByte);
  void fStateChanged(const QString& state);

 private:
  bool WaitState(SocketControl& socket, int state);
  bool WaitReply(const QString& accepted, const QString& skipped, bool clear);
  // The accepted code that ended the wait, or "" when the limit passed.
  QString waitCode(const QString& accepted, const QString& skipped, bool clear);
  bool limitPassed(qint64 elapsedMs) const;

  bool fcPASV();
  bool fcREST(qint64 n);
  bool fcTYPE(const QString& t);
  bool fcMODE(const QString& m);

  // Sends line + CR LF on the control connection and waits; false without a connection.
  bool command(const QString& line, const QString& accepted, const QString& skipped);
  // Sends line + CR LF; false (nothing sent, logged) when the line holds a line end or NUL.
  bool sendLine(const QString& line);
  // SIZE: the size, or -1 without a connection; unreadable is set for a 213 that holds no size.
  qint64 remoteSize(const QString& RemoteFile, bool* unreadable);
  // The common end of every failed sendfile.
  bool closeDown(bool localMissing);

  void onControlData();
  void onSocketError(SocketControl& socket, int number, const QString& description);

  SocketControl wskctl;
  SocketControl wskdat;
  FtpReplyAssembler replies_;
  QString replyText_;
  QString host_;
  QString port_;
  QString user_;
  QString password_;
  bool SendDone = false;
  qint16 timeoutSec_ = 15;
  QFile localFile_;
  RemoteFileAsk remoteFileAsk_;
};
