#include "platform/EventWait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace EventWait {

namespace {

// One bound timer per thread, owned by the thread's dispatcher: a wait step runs for every
// chunk of an upload, so it reuses the timer instead of making one each time.
QTimer* boundTimer(QAbstractEventDispatcher* dispatcher) {
  thread_local QPointer<QTimer> timer;
  if (!timer || timer->parent() != dispatcher) {
    timer = new QTimer(dispatcher);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
  }
  return timer;
}

}  // namespace

void step(QEventLoop::ProcessEventsFlags flags) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  QCoreApplication::sendPostedEvents();
  // The timer bounds the wait; any event that comes first ends it.
  QTimer* bound = boundTimer(dispatcher);
  bound->start(1);
  dispatcher->processEvents(flags | QEventLoop::WaitForMoreEvents);
  bound->stop();
}

}  // namespace EventWait
