/*
 * Keeps one process-wide entry per store path and has an event loop timer flush that store when
 * its removals are due; retryWriteLater reuses the same timer after a failed write.
 */
#include "client/tasks/MessionStoreWriteBehind.h"

#include <QCoreApplication>
#include <QTimer>

namespace TaskStore {

std::map<QString, WaitingRemovals>& waitingRemovals() {
  static std::map<QString, WaitingRemovals> waiting;
  return waiting;
}

void writeWhenDue(const QString& path, WaitingRemovals& w, int delayMs) {
  w.due = QDeadlineTimer(delayMs);
  // A later call moves the due time but leaves the running timer as it is.
  if (w.timerSet) return;
  if (QCoreApplication* app = QCoreApplication::instance()) {
    w.timerSet = true;
    // The path is captured instead of the entry, which may be gone when the timer fires. timerSet
    // is cleared before the flush so that a new timer can be set during it.
    QTimer::singleShot(delayMs, app, [path] {
      const auto waiting = waitingRemovals().find(path);
      if (waiting == waitingRemovals().end()) return;
      waiting->second.timerSet = false;
      MessionStore(path).flush();
    });
  }
}

void retryWriteLater(const QString& path, const QString& problem) {
  const auto w = waitingRemovals().find(path);
  if (w == waitingRemovals().end()) return;
  w->second.problem = problem;
  // The last failure still leaves its reason in problem, but sets no further timer.
  if (++w->second.failedWrites >= MessionStore::kWriteAttempts) return;
  writeWhenDue(path, w->second, MessionStore::kWriteRetryMs);
}

}  // namespace TaskStore
