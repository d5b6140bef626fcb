#pragma once

#include <QString>

// A small file system mounted on a folder, which a test fills up and empties again: a tmpfs
// (as root), else an ext2 image on a loop device. When neither can be mounted, reason() says why
// and the test skips. Unmounted when the object goes.
class FullDisk {
 public:
  explicit FullDisk(const QString& folder, qint64 bytes = 6 << 20);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return mounted_; }
  const QString& reason() const { return reason_; }
  const QString& folder() const { return folder_; }

  // Writes a filler file until not one byte more fits.
  void fill();
  // Removes the filler: the space is back.
  void release();

 private:
  QString folder_;
  QString image_;
  QString reason_;
  bool mounted_ = false;
};

// Skips the current test when the disk could not be mounted, saying why.
#define REQUIRE_FULL_DISK(disk)                                                                       \
  do {                                                                                                \
    if (!(disk).mounted()) GTEST_SKIP() << "no small file system: " << (disk).reason().toStdString(); \
  } while (0)
