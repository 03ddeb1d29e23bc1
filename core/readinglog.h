// When a reading goes to the log though no fan command follows it, so the
// log shows the temperature's course between commands. Window-free.
#ifndef QUORVEL_CORE_READINGLOG_H
#define QUORVEL_CORE_READINGLOG_H

#include <stdint.h>

// The cycle timer's period for a `cycle` setting: SetTimer periods are
// unsigned and clamped by the system, and a cycle of zero or less would poll
// the EC as fast as timers go, so one second is the least.
uint32_t CyclePeriod(int32_t cycle);

class ReadingLogPacer {
 public:
  // `now` in ms of a clock that may wrap (GetTickCount); the time of the
  // last reading logged, at first the start.
  explicit ReadingLogPacer(uint32_t now = 0) : last_(now) {}
  // Whether this reading, with no command after it, is logged: when the
  // next one, a cycle on, would come later than `interval` seconds after
  // the last reading logged. So while readings come on time none is logged
  // further apart than the interval. 0 seconds: never.
  int Due(uint32_t now, int32_t interval, int32_t cycle) const;
  // A reading went to the log, with a command or without.
  void Logged(uint32_t now) { last_ = now; }

 private:
  uint32_t last_;
};

#endif
