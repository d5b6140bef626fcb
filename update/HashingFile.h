#pragma once

#include <QByteArray>
#include <QString>

#include "platform/AtomicFile.h"
#include "update/BackgroundHasher.h"
#include "update/BodySink.h"

// The temporary file of a download, which replaces its target once accepted. What is written is
// hashed (BLAKE2b-512) as it is written, beside the download, so the signature check needs no
// second pass over hundreds of megabytes; and the disk writing starts along the way, so making
// the file durable before the rename costs little at the end. Every write, the sync and the
// rename are checked (the project's one way of replacing a file).
class HashingFile : public BodySink {
 public:
  using Hash = BackgroundHasher::Hash;

  HashingFile(const QString& target, const QString& temporary);

  QString fileName() const;

  // Opens the temporary file for writing from its start, empty, and starts the hash afresh.
  bool begin() override;
  bool take(const QByteArray& piece) override;
  void end() override {}

  // The hash of everything written since begin().
  Hash hash();
  // Writes the file's data to the disk and closes it: 0, or the errno of what failed.
  int finish();
  // Renames the finished file over the target: 0, or the errno of what failed.
  int commit();

 private:
  AtomicFile::Stream file_;
  BackgroundHasher hasher_;
  qint64 written_ = 0;
  qint64 handedToDisk_ = 0;
};
