#include "core/readinglog.h"

uint32_t CyclePeriod(int32_t cycle) {
  if (cycle < 1) return 1000;
  int64_t ms = (int64_t)cycle * 1000;
  return ms > 0x7FFFFFFF ? 0x7FFFFFFFu : (uint32_t)ms;
}

int ReadingLogPacer::Due(uint32_t now, int32_t interval, int32_t cycle) const {
  if (interval <= 0) return 0;
  // In 32 bits: the reading after this one comes a cycle on, past the
  // interval's milliseconds.
  uint32_t limit = interval > 4294967 ? 0xFFFFFFFFu : (uint32_t)interval * 1000;
  uint32_t period = CyclePeriod(cycle);
  return limit < period || now - last_ > limit - period;
}
