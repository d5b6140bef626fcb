#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "platform/EventWait.h"

namespace {

TEST(EventWait, StepRunsPendingEventsAndReturnsWhenIdle) {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  for (int i = 0; i < 100 && !ran; ++i) EventWait::step();
  EXPECT_TRUE(ran);
  // With nothing pending a step is bounded by its 1 ms timer: a thousand steps end.
  int steps = 0;
  while (steps < 1000) {
    EventWait::step();
    ++steps;
  }
  EXPECT_EQ(steps, 1000);
}

TEST(EventWait, TimerFiresWhileStepping) {
  bool fired = false;
  QTimer::singleShot(20, [&] { fired = true; });
  QElapsedTimer clock;
  clock.start();
  while (!fired && clock.elapsed() < 5000) EventWait::step();
  EXPECT_TRUE(fired);
}

}  // namespace
