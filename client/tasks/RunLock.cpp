#include "client/tasks/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QMap>

#include "client/tasks/MessionStore.h"

namespace {

struct Held {
  int fd = -1;
  int holders = 0;
};

QMap<QString, Held>& heldLocks() {
  static QMap<QString, Held> locks;
  return locks;
}

}  // namespace

const QString RunLock::kBusyMessage = QStringLiteral("另一个程序正在运行这个任务列表的上传任务，请等它结束后再试。");

RunLock::RunLock(const QString& storePath)
    : path_((storePath.isEmpty() ? MessionStore().path() : storePath) + QStringLiteral(".run")) {
  Held& held = heldLocks()[path_];
  if (held.holders == 0) {
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      // A folder that cannot hold the lock file cannot hold the store either; the store's own
      // operations report that.
      heldLocks().remove(path_);
      held_ = true;
      return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      heldLocks().remove(path_);
      return;
    }
    held.fd = fd;
  }
  ++held.holders;
  held_ = true;
}

RunLock::~RunLock() {
  auto it = heldLocks().find(path_);
  if (!held_ || it == heldLocks().end()) return;
  if (--it->holders > 0) return;
  ::flock(it->fd, LOCK_UN);
  ::close(it->fd);
  heldLocks().erase(it);
}
