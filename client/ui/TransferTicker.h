#pragma once

#include <QString>

class TransferDisplay;

// What the main window's one-second tick shows of a running transfer: the bar and figures line
// while the size is known, the speed from the second tick of a transfer on (the bytes sent since
// the tick before), the file's name and size.
class TransferTicker {
 public:
  struct Progress {
    qint32 sent = 0;
    qint32 total = 0;
    QString fileName;
  };

  void tick(const Progress& progress, TransferDisplay& display);
  // A finished task: the next transfer's first tick shows no speed.
  void reset() { lastSendBytes_ = 0; }
  qint32 lastSendBytes() const { return lastSendBytes_; }

 private:
  qint32 lastSendBytes_ = 0;
};
