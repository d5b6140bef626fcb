// Times reading reply messages: one value of N escapes through getMsgValue, the same reply
// with plain letters instead (the field search alone, a linear baseline), and a category reply
// of N rows read as the category lists are. Prints key=value lines for bench/replies.
#include <chrono>
#include <cstdio>

#include <QString>
#include <QStringList>

#include "client/service/SubM.h"

namespace {

double secondsOf(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QString escapes(int n) {
  QString raw;
  for (int i = 0; i < n; ++i) raw += QStringLiteral("$%1$").arg(0x4e00 + i % 5000);
  return raw;
}

QString categoryReply(int rows) {
  QString ids, names;
  for (int i = 0; i < rows; ++i) {
    if (i) {
      ids += QStringLiteral("$44$");
      names += QStringLiteral("$44$");
    }
    ids += QString::number(100 + i);
    names += QStringLiteral("$38899$$20048$%1").arg(i);
  }
  return QStringLiteral("VELTROWEBMESSAGE return=OK mids=") + ids + QStringLiteral(" mTypes=") + names;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 200000;
  const QString escaped = QStringLiteral("VELTROWEBMESSAGE return=OK v=") + escapes(n);
  const QString plain = QStringLiteral("VELTROWEBMESSAGE return=OK v=") + QString(escapes(n).size(), QLatin1Char('a'));
  qsizetype decoded = 0;
  const double escapedS = secondsOf([&] { decoded = SubM::getMsgValue(escaped, QStringLiteral("v")).size(); });
  const double plainS = secondsOf([&] { SubM::getMsgValue(plain, QStringLiteral("v")); });
  const QString reply = categoryReply(n / 2);
  qsizetype rows = 0;
  const double categoryS = secondsOf([&] {
    const QStringList ids = SubM::getMsgValue(reply, QStringLiteral("mids")).split(QLatin1Char(','));
    const QStringList names = SubM::getMsgValue(reply, QStringLiteral("mTypes")).split(QLatin1Char(','));
    rows = std::min(ids.size(), names.size());
  });
  std::printf("escapes=%d decoded=%lld escaped_s=%.6f plain_s=%.6f category_rows=%lld category_s=%.6f\n", n,
              static_cast<long long>(decoded), escapedS, plainS, static_cast<long long>(rows), categoryS);
  return decoded == n ? 0 : 1;
}
