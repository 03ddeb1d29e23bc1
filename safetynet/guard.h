// The guard mode of the program: no window, no tray icon, no settings. It
// waits for the main process to end; when that happened while the fan still
// needed handing back (killed, crashed), it starts the port driver, hands
// the fan back to the EC firmware, logs one line and ends. It never
// regulates.
#ifndef QUORVEL_SAFETYNET_GUARD_H
#define QUORVEL_SAFETYNET_GUARD_H

#include <windows.h>

enum {
  GUARD_HAND_BACK_TRIES = 3,  // nobody else talks to the EC now: it can afford to try again
};

// The guard's exit code: 0 nothing to do or handed back, 1 it failed.
// `dual_fan`: the main process regulated both fans of a dual-fan model.
int RunGuard(HANDLE main_process, HANDLE flag, int dual_fan = 0);

#endif
