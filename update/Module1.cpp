#include "update/Module1.h"

#include <QRegularExpression>

namespace Module1 {
namespace {

// Group 1: host, 3: ":port", 4: the port's digits, 5: path.
const QRegularExpression& addressPattern() {
  static const QRegularExpression pattern(QStringLiteral("http://(\\w+(\\.\\w+)+)(:(\\d{1,5}))?(/.*)"),
                                          QRegularExpression::MultilineOption);
  return pattern;
}

// Every match replaced by the group given; "" when nothing changed, as the address is then unusable.
QString replacedBy(const QString& url, const QString& group) {
  if (!IsHttpUrl(url)) return {};
  QString result = url;
  result.replace(addressPattern(), group);
  return result == url ? QString() : result;
}

}  // namespace

bool IsHttpUrl(const QString& url) { return addressPattern().match(url).hasMatch(); }

QString GetHostName(const QString& url) { return replacedBy(url, QStringLiteral("\\1")); }

QString GetUrlPath(const QString& url) { return replacedBy(url, QStringLiteral("\\5")); }

int GetUrlPort(const QString& url) {
  const auto match = addressPattern().match(url);
  if (!match.hasMatch()) return 0;
  if (match.captured(4).isEmpty()) return 80;
  const int port = match.captured(4).toInt();
  return port >= 1 && port <= 65535 ? port : 0;
}

}  // namespace Module1
