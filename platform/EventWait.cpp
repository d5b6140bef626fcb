#include "platform/EventWait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

namespace EventWait {

void step(QEventLoop::ProcessEventsFlags flags) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  QCoreApplication::sendPostedEvents();
  // The timer bounds the wait; any event that comes first ends it.
  QTimer bound;
  bound.setSingleShot(true);
  bound.setTimerType(Qt::PreciseTimer);
  bound.start(1);
  dispatcher->processEvents(flags | QEventLoop::WaitForMoreEvents);
}

}  // namespace EventWait
