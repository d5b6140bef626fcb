#include "update/BackgroundHasher.h"

BackgroundHasher::BackgroundHasher() : worker_([this] { work(); }) {}

BackgroundHasher::~BackgroundHasher() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void BackgroundHasher::restart() {
  std::unique_lock lock(mutex_);
  pieces_.clear();
  waitingBytes_ = 0;
  progressed_.wait(lock, [this] { return !busy_; });
  state_.restart();
}

void BackgroundHasher::add(QByteArray piece) {
  {
    std::unique_lock lock(mutex_);
    // Tested before the piece is counted, so one piece may carry the total past the limit.
    progressed_.wait(lock, [this] { return waitingBytes_ < kMaxWaitingBytes; });
    waitingBytes_ += piece.size();
    pieces_.push_back(std::move(piece));
  }
  wake_.notify_one();
}

BackgroundHasher::Hash BackgroundHasher::finish() {
  std::unique_lock lock(mutex_);
  progressed_.wait(lock, [this] { return pieces_.empty() && !busy_; });
  return state_.hash();
}

void BackgroundHasher::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || !pieces_.empty(); });
    if (quit_) return;
    QByteArray piece = std::move(pieces_.front());
    pieces_.pop_front();
    waitingBytes_ -= piece.size();
    busy_ = true;
    lock.unlock();
    // The state is only touched here while busy_, and by restart()/finish() once it is not.
    state_.add(piece.constData(), std::size_t(piece.size()));
    lock.lock();
    busy_ = false;
    progressed_.notify_all();
  }
}
