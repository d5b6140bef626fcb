#pragma once

// How long to wait before the next attempt after a failed one: 1 s, doubling, at most 30 s, so a
// dead server is never hammered.
class RetryDelay {
 public:
  static constexpr int kFirstMs = 1000;
  static constexpr int kLongestMs = 30000;

  // The wait before the next attempt; each call lengthens the one after.
  int next();
  void reset() { nextMs_ = kFirstMs; }

 private:
  int nextMs_ = kFirstMs;
};
