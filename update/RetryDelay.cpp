#include "update/RetryDelay.h"

#include <algorithm>

int RetryDelay::next() {
  const int wait = nextMs_;
  nextMs_ = std::min(nextMs_ * 2, kLongestMs);
  return wait;
}
