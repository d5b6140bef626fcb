#pragma once

#include <QByteArray>

// Where a download's body goes, piece by piece as it arrives.
class BodySink {
 public:
  virtual ~BodySink() = default;
  // A new attempt: start again from nothing. False when the sink cannot be written.
  virtual bool begin() = 0;
  // One piece of the body, in order. False when it could not be kept.
  virtual bool take(const QByteArray& piece) = 0;
  // The body is complete (or abandoned).
  virtual void end() = 0;
};
