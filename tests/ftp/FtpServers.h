#pragma once

#include <QByteArray>
#include <QString>

// The real FTP servers that the ftpservers fixture started (tests/ftp/ftp-servers), read from
// their ready files. Each test works in a folder of its own under the server's root.
struct FtpServer {
  QString name;        // "pyftpdlib" or "vsftpd"
  QString skipReason;  // set when the server does not run in this test run
  int port = 0;
  QString user;
  QString password;
  QString root;  // the server's root folder on disk
  int uid = -1;  // the owner of files the server writes, -1: the tests' own user

  static FtpServer load(const QString& name);

  // Creates (empty) the folder "folder" under the server's root, owned by the server's user.
  void makeFolder(const QString& folder) const;
  // The file a remote path names on disk.
  QString diskPath(const QString& remote) const;
  // Puts a file on the server's disk, owned by the server's user.
  void putFile(const QString& remote, const QByteArray& bytes) const;
  QByteArray readFile(const QString& remote) const;
};

// Kills the server processes that hold this process's connections to port: a server dying in
// the middle of a session. Returns how many processes were killed.
int killSessionsTo(int port);
