#pragma once

#include <functional>
#include <memory>

// A repeating timer of the status banner.
class BannerTimer {
 public:
  virtual ~BannerTimer() = default;
  // (Re)starts: the first tick comes one interval from now.
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

// Where the status banner's timers come from: the event loop's timers in the window, a clock a
// test moves by hand in tests.
class BannerClock {
 public:
  virtual ~BannerClock() = default;
  virtual std::unique_ptr<BannerTimer> timer(int intervalMs, std::function<void()> tick) = 0;

  // The event loop's timers.
  static std::shared_ptr<BannerClock> eventLoop();
};
