#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include "client/tasks/MessionStore.h"

// The removals made with MessionStore::Write::Soon that wait for the file, and when they are
// written: at their due time by a timer of the event loop, again after a failed write a few
// times, and by the next operation past the due time where there is no event loop.
namespace TaskStore {

// Removals made with Write::Soon that the file does not show yet, per store. The kept document
// always shows them; a document read again from the file gets them applied again.
struct WaitingRemovals {
  QStringList tags;
  std::vector<std::function<void()>> onWritten;
  QDeadlineTimer due{QDeadlineTimer::Forever};  // when they must be in the file
  bool timerSet = false;                        // one timer at a time writes them
  quint64 batch = nextBatch();                  // a timer set for removals written since is not theirs
  int failedWrites = 0;                         // in a row
  QString problem;                              // why the latest write failed

 private:
  static quint64 nextBatch();
};

std::map<QString, WaitingRemovals>& waitingRemovals();

// A timer of the event loop writes them when nothing else does; without an event loop the next
// removal past the due time does (and the run's end, always).
void writeWhenDue(const QString& path, WaitingRemovals& w, int delayMs = MessionStore::kWriteBehindMs);

// A failed write of the waiting removals is tried again a few times, one interval apart, and then
// left to the run, which stops and says why (a full disk must not keep the process busy).
void retryWriteLater(const QString& path, const QString& problem);

}  // namespace TaskStore
