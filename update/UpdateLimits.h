#pragma once

#include <QtGlobal>

// How long a download may take to connect and to go without a byte, how long to wait between
// attempts, how many attempts a network failure gets, and the largest client taken.
struct UpdateLimits {
  // A client program is tens of megabytes; a few times that leaves room to grow, while a reply
  // announcing gigabytes is refused before a byte of it fills the program folder's disk.
  static constexpr qint64 kMaxClientBytes = qint64(256) << 20;

  int connectMs = 30000;
  int idleMs = 30000;
  int firstRetryMs = 1000;
  int longestRetryMs = 30000;
  int attempts = 6;
  qint64 maxClientBytes = kMaxClientBytes;
};
