#pragma once

// How long to wait before the next attempt after a failed one: the first wait, doubling, at most
// the longest (1 s to 30 s for the updater), so a dead server is never hammered.
class RetryDelay {
 public:
  static constexpr int kFirstMs = 1000;
  static constexpr int kLongestMs = 30000;

  explicit RetryDelay(int firstMs = kFirstMs, int longestMs = kLongestMs);

  // The wait before the next attempt; each call lengthens the one after.
  int next();
  void reset() { nextMs_ = firstMs_; }

 private:
  int firstMs_;
  int longestMs_;
  int nextMs_;
};
