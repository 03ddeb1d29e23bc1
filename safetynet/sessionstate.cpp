#include "safetynet/sessionstate.h"

SessionState::SessionState()
    : suspended(0), session_over(0), wake_report(0), woke_at(0), waking(0) {}

int SessionState::Paused() const { return suspended || session_over; }

void SessionState::End() { session_over = 1; }

int SessionState::Suspend() {
  if (suspended || session_over) return 0;
  suspended = 1;
  wake_report = 0;
  return 1;
}

int SessionState::Resume(int read_now, uint32_t now) {
  if (session_over) return 0;
  int new_wake = suspended || (read_now && !InWakeGrace(now));
  if (!new_wake) return read_now ? RESUME_READ : 0;
  suspended = 0;
  if (!read_now) return RESUME_NEW_WAKE;
  woke_at = now;
  waking = 1;
  wake_report = 1;
  return RESUME_NEW_WAKE | RESUME_READ;
}

// Unsigned, so the tick count's wrap after 49.7 days costs nothing.
int SessionState::InWakeGrace(uint32_t now) const {
  return waking && now - woke_at < WAKE_GRACE_MS;
}

int SessionState::TakeWakeReport() {
  if (!wake_report) return 0;
  wake_report = 0;
  return 1;
}
