/*
 * Feeds queued pieces into one BLAKE2b state on a worker thread. add() queues a piece and wakes
 * the worker, work() hashes the pieces in order with the mutex released, and finish() waits until
 * the queue is empty and no piece is in hand.
 */
#include "update/BackgroundHasher.h"

#include <cstdlib>

BackgroundHasher::BackgroundHasher() {
  if (sodium_init() < 0) std::abort();
  crypto_generichash_blake2b_init(&state_, nullptr, 0, crypto_generichash_blake2b_BYTES_MAX);
  worker_ = std::thread([this] { work(); });
}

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
  // With the queue emptied first, at most the piece in hand is left; resetting before it is done
  // would mix old bytes into the new hash.
  progressed_.wait(lock, [this] { return !busy_; });
  crypto_generichash_blake2b_init(&state_, nullptr, 0, crypto_generichash_blake2b_BYTES_MAX);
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
  // Finalising a copy leaves state_ open for further pieces.
  crypto_generichash_blake2b_state copy = state_;
  Hash hash{};
  crypto_generichash_blake2b_final(&copy, hash.data(), hash.size());
  return hash;
}

void BackgroundHasher::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || !pieces_.empty(); });
    // Pieces still queued at this point are dropped unhashed.
    if (quit_) return;
    QByteArray piece = std::move(pieces_.front());
    pieces_.pop_front();
    waitingBytes_ -= piece.size();
    busy_ = true;
    lock.unlock();
    // The state is only touched here while busy_, and by restart()/finish() once it is not.
    crypto_generichash_blake2b_update(&state_, reinterpret_cast<const unsigned char*>(piece.constData()),
                                      static_cast<unsigned long long>(piece.size()));
    lock.lock();
    busy_ = false;
    progressed_.notify_all();
  }
}
