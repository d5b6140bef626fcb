#pragma once

#include "update/BodySink.h"

// A small body kept in memory.
class MemorySink : public BodySink {
 public:
  bool begin() override;
  bool take(const QByteArray& piece) override;
  void end() override {}

  const QByteArray& data() const { return data_; }

 private:
  QByteArray data_;
};
