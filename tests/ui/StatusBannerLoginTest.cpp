#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <vector>

#include "client/session/LoginSequence.h"
#include "client/ui/BannerClock.h"
#include "client/ui/StatusBanner.h"
#include "tests/support/ForwardingFrontend.h"
#include "tests/support/SessionFixture.h"

namespace {

// A clock that moves only when the test says so; due timers tick in the order they fall due.
class HandClock final : public BannerClock {
 public:
  std::unique_ptr<BannerTimer> timer(int intervalMs, std::function<void()> tick) override {
    auto timer = std::make_unique<HandTimer>(*this, intervalMs, std::move(tick));
    timers_.push_back(timer.get());
    return timer;
  }

  long long now() const { return now_; }

  void advance(long long ms) {
    const long long until = now_ + ms;
    for (;;) {
      HandTimer* next = nullptr;
      for (HandTimer* t : timers_) {
        if (t->active && t->due <= until && (!next || t->due < next->due)) next = t;
      }
      if (!next) break;
      now_ = next->due;
      next->due += next->interval;
      next->tick();
    }
    now_ = until;
  }

 private:
  struct HandTimer final : BannerTimer {
    HandTimer(HandClock& c, int ms, std::function<void()> f) : clock(c), interval(ms), tick(std::move(f)) {}
    ~HandTimer() override { std::erase(clock.timers_, this); }
    void start() override {
      active = true;
      due = clock.now_ + interval;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    HandClock& clock;
    int interval;
    std::function<void()> tick;
    bool active = false;
    long long due = 0;
  };

  std::vector<HandTimer*> timers_;
  long long now_ = 0;
};

struct Shown {
  QString text;
  bool sliding;
  int steps;
};

// The banner lines of a login go to a banner on the hand clock; what the banner showed and how
// far it had come when each line returned are recorded.
class BannerFrontend final : public ForwardingFrontend {
 public:
  BannerFrontend(Frontend& script, StatusBanner& banner) : ForwardingFrontend(script), banner_(banner) {}
  void statusBanner(const QString& text) override {
    banner_.showMsg(text);
    shown.push_back({banner_.text(), banner_.sliding(), banner_.lastSlideSteps()});
  }

  std::vector<Shown> shown;

 private:
  StatusBanner& banner_;
};

constexpr int kSlideSteps = 53;

class StatusBannerLoginTest : public SessionTest {};

// The login goes on while its first line slides in: every line comes at once, in order, each
// replacing the one before; the last one rests after the slide's 53 steps, stays three ticks and
// leaves; a line during the stay restarts it.
TEST_F(StatusBannerLoginTest, TheLoginRunsUnderTheSlideAndTheLastLineStaysThreeTicks) {
  QWidget window;
  auto clock = std::make_shared<HandClock>();
  StatusBanner banner(&window, StatusBanner::Slides::OnTheClock, clock);
  banner.Info_Face();
  BannerFrontend front(*ui, banner);
  setFrontend(&front);
  LoginSequence sequence;
  const LoginResult result = sequence.run({user, password, false});
  setFrontend(ui.get());
  ASSERT_EQ(result.outcome, LoginOutcome::LoggedIn);

  const QStringList expected = {
      QStringLiteral("正在登录，请稍候...."),
      QStringLiteral("登录OK."),
      QStringLiteral("读取设置，请稍候...."),
      QStringLiteral("正在读取用户信息，请稍候...."),
      QStringLiteral("正在下载头像，请稍候...."),
      QStringLiteral("正在检查更新，请稍候...."),
      QStringLiteral("OK"),
  };
  ASSERT_EQ(front.shown.size(), size_t(expected.size()));
  for (qsizetype i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(front.shown[size_t(i)].text, expected[i]);
    EXPECT_TRUE(front.shown[size_t(i)].sliding) << "the login waited for the banner";
    EXPECT_EQ(front.shown[size_t(i)].steps, 1);
  }
  // The whole login ran while the banner had made its first move only.
  EXPECT_TRUE(banner.sliding());
  EXPECT_EQ(banner.lastSlideSteps(), 1);
  EXPECT_FALSE(banner.holding());

  clock->advance((kSlideSteps - 2) * StatusBanner::kStepMs);
  EXPECT_TRUE(banner.sliding());
  EXPECT_FALSE(banner.holding());
  clock->advance(StatusBanner::kStepMs);
  EXPECT_FALSE(banner.sliding());
  EXPECT_EQ(banner.lastSlideSteps(), kSlideSteps);
  EXPECT_EQ(banner.imageTop(), -StatusBanner::kRestDepth);
  EXPECT_EQ(banner.text(), QStringLiteral("OK"));
  ASSERT_TRUE(banner.holding());

  // Two ticks into the stay a new line replaces the text and the stay starts again.
  clock->advance(2 * StatusBanner::kHoldTickMs);
  EXPECT_EQ(banner.holdCount(), 1);
  banner.showMsg(QStringLiteral("结束了一个任务，刷新列表...."));
  EXPECT_EQ(banner.text(), QStringLiteral("结束了一个任务，刷新列表...."));
  EXPECT_EQ(banner.lastSlideSteps(), 1);
  EXPECT_EQ(banner.holdCount(), StatusBanner::kHoldTicks);
  clock->advance(StatusBanner::kHoldTicks * StatusBanner::kHoldTickMs - 1);
  EXPECT_TRUE(banner.holding());
  EXPECT_EQ(banner.imageTop(), -StatusBanner::kRestDepth);
  clock->advance(1);
  EXPECT_FALSE(banner.holding());
  EXPECT_TRUE(banner.sliding());

  // Halfway up, a line sends the banner down again from where it is.
  clock->advance(20 * StatusBanner::kStepMs);
  const int halfway = banner.imageTop();
  EXPECT_LT(halfway, -StatusBanner::kRestDepth);
  banner.showMsg(QStringLiteral("OK"));
  EXPECT_EQ(banner.imageTop(), halfway);
  clock->advance(100 * StatusBanner::kStepMs);
  EXPECT_EQ(banner.imageTop(), -StatusBanner::kRestDepth);
  EXPECT_TRUE(banner.holding());
  clock->advance(StatusBanner::kHoldTicks * StatusBanner::kHoldTickMs + 100 * StatusBanner::kStepMs);
  EXPECT_FALSE(banner.sliding());
  EXPECT_FALSE(banner.holding());
  EXPECT_EQ(banner.imageTop(), -720);
  EXPECT_EQ(banner.lastSlideSteps(), kSlideSteps);
}

}  // namespace
