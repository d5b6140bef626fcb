#pragma once

#include <memory>

#include <QLockFile>
#include <QString>

// Keeps the client from running twice out of one program folder: a lock file per folder in
// $XDG_RUNTIME_DIR (else the temporary folder), held while the object lives. A holder that
// died without unlocking leaves a stale lock, which the next claim takes over.
class SingleInstance {
 public:
  // The folder's claim for this process; nothing when another running process holds it. When
  // the lock cannot be made at all (an unwritable runtime folder) the client runs unguarded
  // rather than not at all.
  static std::unique_ptr<SingleInstance> claim(const QString& programFolder);

  // Where the lock of that folder lives.
  static QString lockPath(const QString& programFolder);

  explicit SingleInstance(const QString& lockPath);

 private:
  QLockFile lock_;
};
