/*
 * Fills a byte array from a seeded generator, four bytes per draw, then singly for the last one to
 * three.
 */
#include "tests/ftp/FtpTestData.h"

#include <cstring>

#include <QRandomGenerator>

namespace FtpTestData {

QByteArray randomBytes(qsizetype n, quint32 seed) {
  QByteArray b(n, Qt::Uninitialized);
  QRandomGenerator g(seed);
  qsizetype i = 0;
  for (; i + 4 <= n; i += 4) {
    const quint32 v = g.generate();
    std::memcpy(b.data() + i, &v, 4);
  }
  for (; i < n; ++i) b[i] = char(g.bounded(256));
  return b;
}

}  // namespace FtpTestData
