#pragma once

#include <memory>

#include <QString>

class FileLock;

// One running client per program folder: a lock file named after the folder however it is
// reached, in a folder only this user can write: $XDG_RUNTIME_DIR when it is the user's own,
// else the per-user config folder, else the program folder. A lock file there that is a link or
// belongs to someone else was planted and is removed, never followed. The lock is the system's
// lock on that file: it goes with the object, or with the process however it ends, so a dead
// client's lock never keeps the next one out. It is about running processes only, so nothing in
// it is written or synced to the disk.
class SingleInstance {
 public:
  explicit SingleInstance(const QString& programFolder);
  ~SingleInstance();

  // False when another live client holds the folder's lock (after waiting up to waitMs for it to
  // end). When the lock cannot be made at all (an unwritable folder) the client runs unguarded
  // rather than not at all.
  bool acquire(int waitMs = 0);
  QString lockPath() const { return path_; }
  static QString lockPath(const QString& programFolder);

 private:
  QString path_;
  std::unique_ptr<FileLock> lock_;
};
