#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

// Handlers that wait while events run (a service request, a transfer, a page's answer, a slide)
// hold a WindowWork on their stack. Whatever would delete a window such a handler still uses
// (closing the main window) waits until the last one has returned. Header only, so the web view
// layer below the windows holds one too.
class WindowWork {
 public:
  WindowWork() { ++depth(); }
  ~WindowWork() {
    if (--depth() > 0) return;
    std::vector<Pending> due = std::move(pending());
    pending().clear();
    for (Pending& item : due) post(std::move(item));
  }
  WindowWork(const WindowWork&) = delete;
  WindowWork& operator=(const WindowWork&) = delete;

  // True while any handler holds one.
  static bool onStack() { return depth() > 0; }
  // Runs then from the event loop once no handler holds one any more (soon when none does now);
  // dropped when context is gone by then.
  static void whenDone(QObject* context, std::function<void()> then) {
    Pending item{context, std::move(then)};
    if (onStack()) pending().push_back(std::move(item));
    else post(std::move(item));
  }

 private:
  struct Pending {
    QPointer<QObject> context;
    std::function<void()> then;
  };
  static int& depth() {
    static int value = 0;
    return value;
  }
  static std::vector<Pending>& pending() {
    static std::vector<Pending> list;
    return list;
  }
  // From the event loop, so the frame that held the last scope has returned first.
  static void post(Pending item) {
    if (item.context) QTimer::singleShot(0, item.context.data(), std::move(item.then));
  }
};
