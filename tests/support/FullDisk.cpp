/*
 * Gives a test a real file system small enough to fill. The constructor tries tmpfs, then an ext2
 * image on a loop device, and leaves mounted_ false with both failures in reason_ if neither
 * works. fill() and release() work on one hidden filler file at the root of the mounted folder.
 */
#include "tests/support/FullDisk.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

QString filler(const QString& folder) { return folder + QStringLiteral("/.filler"); }

bool run(const QString& program, const QStringList& args, QString* why) {
  QProcess p;
  p.start(program, args);
  // False also when the program could not be started; its stderr is empty then, so errorString()
  // is what explains the failure.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    *why =
        program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed() + p.errorString();
    return false;
  }
  return true;
}

}  // namespace

FullDisk::FullDisk(const QString& folder, qint64 bytes) : folder_(folder) {
  QDir().mkpath(folder_);
  const QByteArray target = QFile::encodeName(folder_);
  // The default of 6 << 20 gives "size=6291456,mode=0755".
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
  if (::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0) {
    mounted_ = true;
    return;
  }
  reason_ = QStringLiteral("tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
  // The same through a loop device, where tmpfs is not allowed but loop devices are.
  image_ = folder_ + QStringLiteral(".img");
  // The image lies beside the folder, since a mount hides what the folder itself holds. With
  // image_ set, the destructor deletes the file even if a later step fails.
  QFile image(image_);
  QString why;
  if (!image.open(QIODevice::WriteOnly) || !image.resize(bytes)) {
    reason_ += QStringLiteral("; image: ") + image.errorString();
    return;
  }
  image.close();
  // -F is needed because the target is a plain file, not a block device.
  if (run(QStringLiteral("/usr/sbin/mkfs.ext2"), {QStringLiteral("-q"), QStringLiteral("-F"), image_}, &why) &&
      run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image_, folder_}, &why)) {
    ::chmod(target.constData(), 0755);
    mounted_ = true;
    // Drops the tmpfs failure noted above, since the fallback worked.
    reason_.clear();
    return;
  }
  reason_ += QStringLiteral("; loop image: ") + why;
}

FullDisk::~FullDisk() {
  // A lazy unmount succeeds even while files on it are still open.
  if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
  if (!image_.isEmpty()) QFile::remove(image_);
}

void FullDisk::fill() {
  const int fd =
      ::open(QFile::encodeName(filler(folder_)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // Large pieces first, then ever smaller ones, down to the last byte the file system takes.
  static char zeros[1 << 16];
  // Pieces go 65536, 32768, ... 2, 1, and the halving of 1 to 0 ends the loop. A short or failed
  // write moves on to the next smaller piece.
  for (std::size_t piece = sizeof zeros; piece > 0; piece /= 2) {
    while (::write(fd, zeros, piece) == ssize_t(piece)) {}
  }
  ::fsync(fd);
  ::close(fd);
}

void FullDisk::release() { QFile::remove(filler(folder_)); }
