/*
 * Runs the tool synchronously, feeds it the input, and returns its exit code with both output
 * streams decoded as UTF-8.
 */
#include "tests/support/Veltroctl.h"

#include <QProcess>

CtlResult runVeltroctl(const QStringList& args, const QByteArray& input, const QProcessEnvironment& env,
                       int timeoutMs) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(VELTRO_PROGRAM_DIR "/veltroctl"), args);
  if (!p.waitForStarted(10000)) return {};
  if (!input.isEmpty()) p.write(input);
  // Signals end of input; a command that reads stdin to its end would otherwise wait until the
  // timeout.
  p.closeWriteChannel();
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(5000);
    // Keeps what was printed before the kill, to help explain the hang.
    return {-1, QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}
