#include "client/tasks/MessionStoreKept.h"

#include <algorithm>
#include <cstring>

#include <QFile>

namespace TaskStore {

std::optional<FileIdentity> identityOf(const QString& path) {
  struct stat st {};
  // Any stat failure, not only a missing file, gives no identity.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return FileIdentity::of(st);
}

namespace {

// Far beyond the file system's clock tick.
constexpr qint64 kYoungNs = 200LL * 1000 * 1000;

}  // namespace

bool isYoung(const FileIdentity& identity) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec; };
  // The later time counts; one ahead of the clock gives a negative age, hence young.
  return ns(now) - std::max(ns(identity.modified), ns(identity.changed)) < kYoungNs;
}

bool fileHolds(QFile& file, const QList<QByteArray>& pieces) {
  char buffer[64 * 1024];
  qsizetype inBuffer = 0, at = 0;
  for (const QByteArray& piece : pieces) {
    for (qsizetype compared = 0; compared < piece.size();) {
      if (at == inBuffer) {
        const qint64 got = file.read(buffer, qint64(sizeof buffer));
        if (got <= 0) return false;
        inBuffer = qsizetype(got);
        at = 0;
      }
      const qsizetype n = std::min(piece.size() - compared, inBuffer - at);
      if (std::memcmp(piece.constData() + compared, buffer + at, std::size_t(n)) != 0) return false;
      compared += n;
      at += n;
    }
  }
  return at == inBuffer && file.read(buffer, 1) == 0;
}

std::map<QString, KeptStore>& keptStores() {
  static std::map<QString, KeptStore> kept;
  return kept;
}

}  // namespace TaskStore
