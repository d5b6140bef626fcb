/*
 * Doubles the stored wait after handing it out: 1000, 2000, 4000, 8000, 16000, then 30000.
 */
#include "update/RetryDelay.h"

#include <algorithm>

RetryDelay::RetryDelay(int firstMs, int longestMs) : firstMs_(firstMs), longestMs_(longestMs), nextMs_(firstMs) {}

int RetryDelay::next() {
  const int wait = nextMs_;
  nextMs_ = std::min(nextMs_ * 2, longestMs_);
  return wait;
}
