#include "client/tasks/MessionStoreWriteBehind.h"

#include <QCoreApplication>
#include <QTimer>

namespace TaskStore {

std::map<QString, WaitingRemovals>& waitingRemovals() {
  static std::map<QString, WaitingRemovals> waiting;
  return waiting;
}

quint64 WaitingRemovals::nextBatch() {
  static quint64 last = 0;
  return ++last;
}

void writeWhenDue(const QString& path, WaitingRemovals& w, int delayMs) {
  w.due = QDeadlineTimer(delayMs);
  if (w.timerSet) return;
  if (QCoreApplication* app = QCoreApplication::instance()) {
    w.timerSet = true;
    // Precise, as the due time is: a coarse timer of a large store's long delay fires up to 5 %
    // late, so the next removal, past the due time, would write them itself and keep its caller
    // waiting for the whole file. One that fires after an operation wrote these removals must not
    // write the next ones long before they are due.
    QTimer::singleShot(delayMs, Qt::PreciseTimer, app, [path, batch = w.batch] {
      const auto waiting = waitingRemovals().find(path);
      if (waiting == waitingRemovals().end() || waiting->second.batch != batch) return;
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
