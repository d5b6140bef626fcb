#pragma once

#include <memory>

#include <QString>

class QLockFile;

// One running client per program folder: a lock file in $XDG_RUNTIME_DIR (else the temporary
// folder) named after the folder however it is reached. The lock goes with the object, or with
// the process when it dies (a stale lock of a dead process is taken over, never one by age).
class SingleInstance {
 public:
  explicit SingleInstance(const QString& programFolder);
  ~SingleInstance();

  // False when another live client holds the folder's lock (after waiting up to waitMs for it to
  // end). When the lock cannot be made at all (an unwritable runtime folder) the client runs
  // unguarded rather than not at all.
  bool acquire(int waitMs = 0);
  QString lockPath() const { return path_; }
  static QString lockPath(const QString& programFolder);

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};
