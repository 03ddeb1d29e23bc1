// A streak of fan commands the EC did not take, and how often it is told: the
// first failure in full (its lines and the alarm), then at most one line and
// one alarm a minute with the count, and one line when a command is taken
// again. A mode that keeps asking a command the EC keeps refusing would
// otherwise fill the log and sound the alarm at every cycle. Window-free.
#ifndef QUORVEL_CORE_COMMANDSTREAK_H
#define QUORVEL_CORE_COMMANDSTREAK_H

#include <stddef.h>
#include <stdint.h>

enum StreakReport {
  STREAK_SILENT = 0,  // nothing logged, no alarm
  STREAK_FIRST = 1,   // the streak's first failure: its lines and the alarm
  STREAK_MINUTE = 2,  // a minute since the last report: the count line and the alarm
};

enum { STREAK_REPORT_MS = 60000, STREAK_SINCE_SIZE = 128 };

class CommandStreak {
 public:
  CommandStreak();
  // A command the EC did not take at `now_ms` (a tick count that wraps),
  // asked at `stamp` (its log timestamp): what to tell of it.
  int Failed(uint32_t now_ms, const char* stamp);
  // A command the EC took: 1 when that ended a streak; EndLine then says so
  // (until the next failure).
  int Taken();
  int Running() const { return failures_ > 0; }

  // The line of a STREAK_MINUTE report.
  void MinuteLine(char* buffer, size_t size) const;
  // The line of the streak that Taken ended.
  void EndLine(char* buffer, size_t size) const;

 private:
  int32_t failures_;    // in the streak so far
  int32_t unreported_;  // failures since the last report
  int32_t told_;        // the count the last line says
  uint32_t reported_ms_;
  char since_[STREAK_SINCE_SIZE];  // the first failure's timestamp
};

#endif
