#pragma once

#include <memory>

#include <QString>

class QLockFile;

// One running client per program folder: a lock file in $XDG_RUNTIME_DIR (else the temporary
// folder) named after the folder. The lock goes with the object, or with the process when it
// dies (a stale lock of a dead process is taken over).
class SingleInstance {
 public:
  explicit SingleInstance(const QString& programFolder);
  ~SingleInstance();

  // False when another live client holds the folder's lock.
  bool acquire();
  QString lockPath() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};
