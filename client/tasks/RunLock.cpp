#include "client/tasks/RunLock.h"

#include <map>
#include <memory>

#include <QFile>

#include "client/tasks/MessionStore.h"
#include "platform/FileLock.h"

namespace {

struct Held {
  std::unique_ptr<FileLock> lock;
  int holders = 0;
};

std::map<QString, Held>& heldLocks() {
  static std::map<QString, Held> locks;
  return locks;
}

}  // namespace

const QString RunLock::kBusyMessage = QStringLiteral("另一个程序正在运行这个任务列表的上传任务，请等它结束后再试。");

RunLock::RunLock(const QString& storePath)
    : path_((storePath.isEmpty() ? MessionStore().path() : storePath) + QStringLiteral(".run")) {
  Held& held = heldLocks()[path_];
  if (held.holders == 0) {
    // A run that finds another one running says so at once; it never waits for it.
    auto lock = std::make_unique<FileLock>(QFile::encodeName(path_).toStdString());
    const FileLock::Result taken = lock->lock(FileLock::Wait::once());
    if (taken == FileLock::Result::NoFile) {
      // A folder that cannot hold the lock file cannot hold the store either; the store's own
      // operations report that.
      heldLocks().erase(path_);
      held_ = true;
      return;
    }
    if (taken != FileLock::Result::Held) {
      heldLocks().erase(path_);
      return;
    }
    held.lock = std::move(lock);
  }
  ++held.holders;
  held_ = true;
}

RunLock::~RunLock() {
  auto it = heldLocks().find(path_);
  if (!held_ || it == heldLocks().end()) return;
  if (--it->second.holders > 0) return;
  heldLocks().erase(it);
}
