#include "core/commandstreak.h"
#include "text/format.h"

#include <stdio.h>
#include <string.h>

CommandStreak::CommandStreak() : failures_(0), unreported_(0), told_(0), reported_ms_(0) {
  since_[0] = '\0';
}

int CommandStreak::Failed(uint32_t now_ms, const char* stamp) {
  if (failures_ == 0) {
    failures_ = 1;
    unreported_ = 0;
    reported_ms_ = now_ms;
    FormatText(since_, sizeof since_, "%s", stamp);
    return STREAK_FIRST;
  }
  failures_++;
  unreported_++;
  // The difference of two tick counts is right across the wrap.
  if ((uint32_t)(now_ms - reported_ms_) < STREAK_REPORT_MS) return STREAK_SILENT;
  reported_ms_ = now_ms;
  told_ = unreported_;
  unreported_ = 0;
  return STREAK_MINUTE;
}

int CommandStreak::Taken() {
  if (failures_ == 0) return 0;
  // Kept for EndLine; the next failure begins a new streak.
  told_ = failures_;
  failures_ = 0;
  return 1;
}

void CommandStreak::MinuteLine(char* buffer, size_t size) const {
  // the EC still does not take the fan command: N more failures in the last
  // minute, M in all since the first
  FormatText(buffer, size, "EC 仍未接受风扇命令: 最近一分钟又失败 %d 次, 自 %s 起共 %d 次",
             (int)told_, since_, (int)failures_);
}

void CommandStreak::EndLine(char* buffer, size_t size) const {
  // the EC takes the fan command again, after N failures in a row since ...
  FormatText(buffer, size, "EC 重新接受风扇命令: 此前自 %s 起连续失败 %d 次", since_, (int)told_);
}
