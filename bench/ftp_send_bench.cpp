// Uploads one file with ftpCtrl, as the upload run does: connect, send, close.
//   ftp_send_bench HOST PORT USER LOCAL REMOTE   (password in $VELTRO_FTP_PASSWORD)
// Exit 0 when the server confirmed the transfer.
#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "client/ftp/ftpCtrl.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString password = qEnvironmentVariable("VELTRO_FTP_PASSWORD");
  if (args.size() != 6 || password.isEmpty()) {
    std::fprintf(stderr, "usage: ftp_send_bench HOST PORT USER LOCAL REMOTE (password in $VELTRO_FTP_PASSWORD)\n");
    return 2;
  }
  ftpCtrl ftp;
  QObject::connect(&ftp, &ftpCtrl::Error,
                   [](const QString& text) { std::fprintf(stderr, "ftp: %s\n", text.toLocal8Bit().constData()); });
  ftp.setftphost(args[1]);
  ftp.setftpport(args[2].toInt());
  ftp.setftpuser(args[3]);
  ftp.setftppassword(password);
  const bool ok = ftp.ftpConnect() && ftp.sendfile(args[4], args[5], false);
  ftp.closeFTP();
  return ok ? 0 : 1;
}
