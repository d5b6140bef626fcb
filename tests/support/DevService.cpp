/*
 * Reads the dev service's ports from the fixture's ready file and builds the local base address on
 * them. The file is parsed on first use and the result is kept for the life of the process, so a
 * service started later is not noticed. When the file cannot be read the map is empty, both ports
 * come out as 0 and available() is false.
 */
#include "tests/support/DevService.h"

#include <QFile>
#include <QMap>
#include <QUrl>

#include "client/service/HttpSession.h"

namespace {

QMap<QString, QString> readyValues() {
  static const QMap<QString, QString> values = [] {
    QMap<QString, QString> v;
    QFile file(qEnvironmentVariable("VELTRO_DEVSERVICE_DIR") + QStringLiteral("/ready"));
    if (!file.open(QIODevice::ReadOnly)) return v;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const qsizetype eq = line.indexOf('=');
      // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c"; a line that starts
      // with '=' or has none is skipped.
      if (eq > 0) v.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    return v;
  }();
  return values;
}

}  // namespace

namespace DevService {

bool available(QString* reason) {
  if (httpPort() > 0) return true;
  if (reason) *reason = QStringLiteral("dev service not running (VELTRO_DEVSERVICE_DIR/ready missing)");
  return false;
}

int httpPort() { return readyValues().value(QStringLiteral("http_port")).toInt(); }
int ftpPort() { return readyValues().value(QStringLiteral("ftp_port")).toInt(); }
QString httpBase() { return QStringLiteral("http://127.0.0.1:%1/").arg(httpPort()); }

QByteArray control(const QString& page, const QByteArray& json) {
  const auto reply = HttpSession::instance().post(QUrl(httpBase() + QStringLiteral("_dev/") + page), json,
                                                  {{"Content-Type", "application/json"}});
  return reply.body;
}

}  // namespace DevService
