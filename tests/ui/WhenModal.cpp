/*
 * Polls every 5 ms from the event loop until a visible modal window appears or the limit passes,
 * then ends its own timer.
 */
#include "tests/ui/WhenModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

void whenModal(std::function<void(QWidget*)> action, int limitMs) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, clock, action = std::move(action), limitMs] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
      // Stopped before the action, which may spin a nested loop and would otherwise be run again;
      // deleteLater because this lambda belongs to the timer.
      timer->stop();
      timer->deleteLater();
      delete clock;
      action(modal);
      return;
    }
    if (clock->elapsed() > limitMs) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      ADD_FAILURE() << "no modal window opened";
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    }
  });
  timer->start();
}
