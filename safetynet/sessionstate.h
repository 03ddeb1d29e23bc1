// Sleep and the end of the session as the window's messages see them: when
// the hand-back is asked, when the cycle stands still, and which resume
// event is a new wake. The window thread owns it; window-free, so each rule
// takes the tick count it is about.
#ifndef QUORVEL_SAFETYNET_SESSIONSTATE_H
#define QUORVEL_SAFETYNET_SESSIONSTATE_H

#include <stdint.h>

enum {
  WAKE_GRACE_MS = 10000,  // failed readings after a resume do not count
};

// What a resume event asks of the window.
enum {
  RESUME_NEW_WAKE = 1,  // the mode takes over from the next reading, as after the start
  RESUME_READ = 2,      // a reading now
};

struct SessionState {
  SessionState();

  // No reading and no command: asleep, or the session is over.
  int Paused() const;
  // The session ended, for good.
  void End();
  // 1 when the hand-back before sleep is to be asked: the first suspend
  // event of a sleep, and none after the session's end.
  int Suspend();
  // `read_now`: the system resumed (0: the suspend did not happen). A wake
  // is one however many resume events announce it: a resume while awake is
  // a new one only once its grace has passed. RESUME_* bits.
  int Resume(int read_now, uint32_t now);
  int InWakeGrace(uint32_t now) const;
  // 1 once for the first verified reading after a wake.
  int TakeWakeReport();

  int32_t suspended;     // between sleep and resume
  int32_t session_over;  // the session ended
  int32_t wake_report;   // the next verified reading is logged as the waking one
  uint32_t woke_at;      // the tick count of the last resume
  int32_t waking;        // woke_at is set
};

#endif
