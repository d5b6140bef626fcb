/*
 * Hands an address to xdg-open without waiting and follows the process through two signals. A
 * program that cannot start and one that ends badly both lead to the same failure step, which logs
 * the reason and passes the user's text to the callback.
 */
#include "client/ui/BrowserLauncher.h"

#include <QProcess>

#include "client/state/Variable.h"

namespace BrowserLauncher {

QString failureText(const QUrl& address) {
  return QStringLiteral("无法启动浏览器打开以下地址，请手动复制到浏览器中打开：\n") + address.toString();
}

void open(const QUrl& address, std::function<void(const QString&)> onFailure) {
  // Not parented and not deleted while it runs: a QProcess that is destroyed kills its
  // program, and xdg-open may wait for the browser it started.
  auto* process = new QProcess;
  process->setProgram(QStringLiteral("xdg-open"));
  process->setArguments({address.toString(QUrl::FullyEncoded)});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // Captures copies, because the signals arrive after open() has returned. An empty onFailure
  // still leaves the log entry.
  const auto fail = [address, onFailure](const QString& why) {
    Variable::WriteLog(QStringLiteral("{BrowserLauncher.open} 无法打开浏览器: %1 %2"), {address.toString(), why});
    if (onFailure) onFailure(failureText(address));
  };
  QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
    // Other errors, such as a crash, are followed by finished, which reports them; handling them
    // here too would report one failure twice.
    if (error != QProcess::FailedToStart) return;
    fail(QStringLiteral("xdg-open cannot be started"));
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::finished, process, [process, fail](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) fail(QStringLiteral("xdg-open ended with %1").arg(code));
    process->deleteLater();
  });
  process->start();
}

}  // namespace BrowserLauncher
