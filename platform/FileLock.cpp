#include "platform/FileLock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

namespace {

// The signal that ends a wait at its limit: a real-time one nothing else in the program uses,
// caught without SA_RESTART so the blocked lock call returns.
int wakeSignal() { return SIGRTMAX - 2; }

void ignoreWake(int) {}

void installWakeHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = ignoreWake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(wakeSignal(), &action, nullptr);
  });
}

timespec toTimespec(std::chrono::nanoseconds span) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
  return timespec{time_t(seconds.count()), long((span - seconds).count())};
}

// The signal to the waiting thread at the limit, and again every little while after it: a
// signal that lands just before the blocking call starts would otherwise be missed.
constexpr std::chrono::milliseconds kWakeRepeat{5};

// A timer aimed at this thread, first at the limit and then every kWakeRepeat, with the wake
// signal unblocked while it lives.
class WakeTimer {
 public:
  explicit WakeTimer(std::chrono::milliseconds limit) {
    installWakeHandler();
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, wakeSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &wake, &oldMask_);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = wakeSignal();
    event._sigev_un._tid = ::gettid();
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    armed_ = true;
    itimerspec when{};
    when.it_value = toTimespec(limit.count() > 0 ? limit : std::chrono::milliseconds(1));
    when.it_interval = toTimespec(kWakeRepeat);
    if (::timer_settime(timer_, 0, &when, nullptr) != 0) disarm();
  }
  ~WakeTimer() {
    disarm();
    ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
  }
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;
  bool armed() const { return armed_; }

 private:
  void disarm() {
    if (armed_) ::timer_delete(timer_);
    armed_ = false;
  }
  timer_t timer_{};
  bool armed_ = false;
  sigset_t oldMask_{};
};

}  // namespace

FileLock::FileLock(std::string path) : path_(std::move(path)) {}

FileLock::~FileLock() { unlock(); }

FileLock::Result FileLock::lock(Wait wait) {
  if (held_) return Result::Held;
  if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return Result::NoFile;
  Result result = tryOnce();
  if (result == Result::Busy && wait.kind_ != Wait::Kind::Once) {
    result = waitWithin(wait.kind_ == Wait::Kind::UpTo ? wait.limit_ : std::chrono::milliseconds::max());
  }
  held_ = result == Result::Held;
  if (!held_) close();
  return result;
}

FileLock::Result FileLock::tryOnce() {
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Result::Busy;
    if (errno != EINTR) return Result::Unlockable;
  }
  return Result::Held;
}

FileLock::Result FileLock::waitWithin(std::chrono::milliseconds limit) {
  const bool unlimited = limit == std::chrono::milliseconds::max();
  const auto deadline =
      unlimited ? std::chrono::steady_clock::time_point::max() : std::chrono::steady_clock::now() + limit;
  std::optional<WakeTimer> timer;
  if (!unlimited) {
    timer.emplace(limit);
    // Without a timer a blocking call could outlast the limit: one more attempt, then busy.
    if (!timer->armed()) return tryOnce();
  }
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return Result::Unlockable;
    if (std::chrono::steady_clock::now() >= deadline) return Result::Busy;
  }
  return Result::Held;
}

void FileLock::unlock() {
  if (held_) ::flock(fd_, LOCK_UN);
  held_ = false;
  close();
}

void FileLock::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
