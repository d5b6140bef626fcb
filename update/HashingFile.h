#pragma once

#include <QFile>
#include <QString>

#include "update/BackgroundHasher.h"
#include "update/BodySink.h"

// The temporary file of a download. What is written is hashed (BLAKE2b-512) as it is written,
// beside the download, so the signature check needs no second pass over hundreds of megabytes;
// and the disk writing starts along the way, so making the file durable before the rename costs
// little at the end.
class HashingFile : public BodySink {
 public:
  using Hash = BackgroundHasher::Hash;

  explicit HashingFile(const QString& name);

  QString fileName() const { return file_.fileName(); }

  // Opens the file for writing from its start, empty, and starts the hash afresh.
  bool begin() override;
  bool take(const QByteArray& piece) override;
  void end() override;

  // The hash of everything written since begin().
  Hash hash();
  // Writes the file's data to the disk and waits until it is there.
  bool makeDurable();

 private:
  QFile file_;
  BackgroundHasher hasher_;
  qint64 written_ = 0;
  qint64 handedToDisk_ = 0;
};
