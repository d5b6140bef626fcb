#include "update/HashingFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// How much written data may wait before the system is asked to start writing it out.
constexpr qint64 kWritebackStep = 8 << 20;

}  // namespace

HashingFile::HashingFile(const QString& name) : file_(name) {}

bool HashingFile::begin() {
  file_.close();
  hasher_.restart();
  written_ = 0;
  handedToDisk_ = 0;
  // Unbuffered: pieces are large already, and go to the system as they come.
  return file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

bool HashingFile::take(const QByteArray& piece) {
  if (file_.write(piece) != piece.size()) return false;
  hasher_.add(piece);  // shared, not copied
  written_ += piece.size();
  if (written_ - handedToDisk_ >= kWritebackStep) {
    ::sync_file_range(file_.handle(), handedToDisk_, written_ - handedToDisk_, SYNC_FILE_RANGE_WRITE);
    handedToDisk_ = written_;
  }
  return true;
}

void HashingFile::end() { file_.close(); }

HashingFile::Hash HashingFile::hash() { return hasher_.finish(); }

bool HashingFile::makeDurable() {
  if (!file_.isOpen() && !file_.open(QIODevice::ReadWrite)) return false;
  const bool durable = ::fsync(file_.handle()) == 0;
  file_.close();
  return durable;
}
