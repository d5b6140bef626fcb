/*
 * Looks up the client in a folder and launches it detached, so it outlives the launcher; when
 * there is none, startClient() returns false and the caller can show the message instead.
 */
#include "setup/SetupLauncher.h"

#include <memory>

#include <QProcess>

#include "platform/ClientProgram.h"
#include "platform/OkBox.h"

namespace SetupLauncher {

QString findClient(const QString& folder) {
  const QStringList programs = ClientProgram::clientPrograms(folder);
  return programs.isEmpty() ? QString() : programs.first();
}

bool startClient(const QString& folder) {
  const QString client = findClient(folder);
  if (client.isEmpty()) return false;
  // The last argument makes folder the client's working directory.
  QProcess::startDetached(client, {QStringLiteral("reinstall")}, folder);
  return true;
}

void sayNoClient() {
  const std::unique_ptr<QMessageBox> box(
      OkBox::make(QMessageBox::NoIcon, kTitle, QStringLiteral("没有找到相关文件，请重新下载。")));
  box->exec();
}

}  // namespace SetupLauncher
