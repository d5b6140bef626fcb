/*
 * Supplies the banner with timers that run on Qt's event loop. The clock hands out each timer
 * stopped, with its interval and callback set, and the caller owns it and starts it.
 */
#include "client/ui/BannerClock.h"

#include <QTimer>

namespace {

class LoopTimer final : public BannerTimer {
 public:
  LoopTimer(int intervalMs, std::function<void()> tick) {
    timer_.setInterval(intervalMs);
    // The connection ends with timer_, so destroying the LoopTimer stops the callbacks.
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
  }
  void start() override { timer_.start(); }
  void stop() override { timer_.stop(); }
  bool isActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

class LoopClock final : public BannerClock {
 public:
  std::unique_ptr<BannerTimer> timer(int intervalMs, std::function<void()> tick) override {
    return std::make_unique<LoopTimer>(intervalMs, std::move(tick));
  }
};

}  // namespace

std::shared_ptr<BannerClock> BannerClock::eventLoop() {
  static const std::shared_ptr<BannerClock> clock = std::make_shared<LoopClock>();
  return clock;
}
