#include "setup/SetupLauncher.h"

#include <QMessageBox>
#include <QProcess>

#include "update/ClientProgram.h"

namespace SetupLauncher {

QString findClient(const QString& folder) {
  const QStringList programs = ClientProgram::clientPrograms(folder);
  return programs.isEmpty() ? QString() : programs.first();
}

void run(const QString& folder) {
  const QString client = findClient(folder);
  if (client.isEmpty()) {
    QMessageBox box(QMessageBox::NoIcon, kTitle, QStringLiteral("没有找到相关文件，请重新下载。"), QMessageBox::Ok);
    box.exec();
    return;
  }
  // A client that cannot be started is not reported: the launcher just ends.
  QProcess::startDetached(client, {QStringLiteral("reinstall")}, folder);
}

}  // namespace SetupLauncher
