/*
 * Sleeps in a local event loop until the folder watcher reports the path or the timer ends, then
 * asks the disk again for the answer.
 */
#include "tests/update/Waits.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace Waits {

bool forFile(const QString& path, int timeoutMs) {
  QFileSystemWatcher watcher({QFileInfo(path).absolutePath()});
  QEventLoop loop;
  QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
    if (QFileInfo::exists(path)) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  // Looks after the watcher is set up, so a file made just before is not missed.
  if (!QFileInfo::exists(path)) loop.exec();
  return QFileInfo::exists(path);
}

}  // namespace Waits
