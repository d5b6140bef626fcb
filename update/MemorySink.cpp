/*
 * Gathers a body in memory, emptied by begin() so attempts never mix.
 */
#include "update/MemorySink.h"

bool MemorySink::begin() {
  data_.clear();
  return true;
}

bool MemorySink::take(const QByteArray& piece) {
  data_ += piece;
  return true;
}
