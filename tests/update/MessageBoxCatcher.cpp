/*
 * Watches the whole application for message boxes as they are shown, records what each one
 * displays, then clicks OK and emits Answered, so that a modal box cannot block a test.
 */
#include "tests/update/MessageBoxCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

MessageBoxCatcher::MessageBoxCatcher() { qApp->installEventFilter(this); }

MessageBoxCatcher::~MessageBoxCatcher() { qApp->removeEventFilter(this); }

bool MessageBoxCatcher::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      ++count_;
      title_ = box->windowTitle();
      text_ = box->text();
      icon_ = box->icon();
      buttonText_ = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->text() : QString();
      QPointer<QMessageBox> shown(box);
      // The click waits for the event loop because the box is still handling its Show event here;
      // the QPointer covers a box destroyed in between.
      QTimer::singleShot(0, this, [this, shown] {
        if (shown) shown->button(QMessageBox::Ok)->click();
        emit Answered();
      });
    }
  }
  return QObject::eventFilter(watched, event);
}
