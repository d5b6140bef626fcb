#pragma once

#include <QString>

// Keeps one upload run per task store across processes: two runs on one store would send and
// register the same files twice. A lock of the system on "MessionData.xml.run", so a crashed
// run never leaves it held. Within one process the holders share it.
class RunLock {
 public:
  // Takes the lock of the store at storePath (the default store when empty) without waiting.
  explicit RunLock(const QString& storePath = {});
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // False when another process runs tasks of this store.
  bool held() const { return held_; }

  static const QString kBusyMessage;

 private:
  QString path_;
  bool held_ = false;
};
