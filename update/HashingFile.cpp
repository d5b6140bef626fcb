/*
 * Sends each piece to the temporary file and to the background hasher, so one pass covers both.
 * begin() resets hash and counters, take() runs once per piece, finish() must succeed before
 * commit() renames the file.
 */
#include "update/HashingFile.h"

#include <fcntl.h>

#include <QFile>

namespace {

// How much written data may wait before the system is asked to start writing it out.
constexpr qint64 kWritebackStep = 8 << 20;

std::string systemName(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

HashingFile::HashingFile(const QString& target, const QString& temporary)
    : file_(systemName(target), systemName(temporary), AtomicFile::Access::Program) {}

QString HashingFile::fileName() const { return QFile::decodeName(file_.temporaryPath().c_str()); }

bool HashingFile::begin() {
  hasher_.restart();
  written_ = 0;
  handedToDisk_ = 0;
  return file_.begin() == 0;
}

bool HashingFile::take(const QByteArray& piece) {
  // A failed write returns before hashing and counting, so a piece that was refused never enters
  // either.
  if (file_.write(std::string_view(piece.constData(), std::size_t(piece.size()))) != 0) return false;
  hasher_.add(piece);  // shared, not copied
  written_ += piece.size();
  // With 5 MiB pieces the first stays waiting; the second makes 10 and hands over all 10.
  if (written_ - handedToDisk_ >= kWritebackStep) {
    ::sync_file_range(file_.descriptor(), handedToDisk_, written_ - handedToDisk_, SYNC_FILE_RANGE_WRITE);
    handedToDisk_ = written_;
  }
  return true;
}

HashingFile::Hash HashingFile::hash() { return hasher_.finish(); }

int HashingFile::finish() { return file_.finish(); }

int HashingFile::commit() { return file_.commit(); }
