#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QByteArray>

#include "update/Blake2b512.h"

// BLAKE2b-512 of a stream of pieces, computed on a worker thread of its own so that hashing a
// large download runs beside receiving it instead of after it. Nothing else leaves the caller's
// thread: pieces go in, the hash comes out.
class BackgroundHasher {
 public:
  using Hash = Blake2b512::Hash;

  BackgroundHasher();
  ~BackgroundHasher();
  BackgroundHasher(const BackgroundHasher&) = delete;
  BackgroundHasher& operator=(const BackgroundHasher&) = delete;

  // Pieces waiting beyond this make add() wait: memory stays bounded when hashing is slower
  // than receiving.
  static constexpr qsizetype kMaxWaitingBytes = 64 << 20;

  // Starts a new hash; pieces of an unfinished one are dropped.
  void restart();
  void add(QByteArray piece);
  // Waits until every piece is hashed and returns the hash of all of them since restart().
  Hash finish();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable progressed_;  // a piece was hashed
  std::deque<QByteArray> pieces_;
  qsizetype waitingBytes_ = 0;
  bool busy_ = false;  // the worker is hashing a piece taken off the queue
  bool quit_ = false;
  Blake2b512 state_;
  std::thread worker_;
};
