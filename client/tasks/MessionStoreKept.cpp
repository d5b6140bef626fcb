/*
 * Tells file versions apart by stat data, judges whether that data is still too recent to rely on,
 * and holds the process-wide parsed stores.
 */
#include "client/tasks/MessionStoreKept.h"

#include <algorithm>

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

std::map<QString, KeptStore>& keptStores() {
  static std::map<QString, KeptStore> kept;
  return kept;
}

}  // namespace TaskStore
