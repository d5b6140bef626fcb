#pragma once

#include <cstdio>
#include <ctime>

#include <QEvent>
#include <QObject>
#include <QTimer>

// With VELTRO_PAINT_STAMPS set, prints "painted SECONDS" (CLOCK_MONOTONIC) after each burst of
// painting, once the frame is on the screen: the start-up benchmark takes the first line, the
// screenshot script waits for the frame after a change. Its peer program stamps with this too.
class PaintStamps : public QObject {
 public:
  using QObject::QObject;

  static bool wanted() { return qEnvironmentVariableIsSet("VELTRO_PAINT_STAMPS"); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !pending_) {
      pending_ = true;
      // Painted frames are flushed to the window right after the paint events; stamp after that.
      QTimer::singleShot(0, this, [this] {
        pending_ = false;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("painted %.6f\n", double(now.tv_sec) + double(now.tv_nsec) / 1e9);
        std::fflush(stdout);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool pending_ = false;
};
