// A crash of the main process (an unhandled exception, an abort, and so
// std::terminate) hands the fan back on its way out, best effort; the crash
// then goes on as it would. The guard covers what this cannot.
#ifndef QUORVEL_SAFETYNET_CRASH_H
#define QUORVEL_SAFETYNET_CRASH_H

#include <stdint.h>

#include "ec/eclock.h"
#include "safetynet/fanwatch.h"

enum {
  CRASH_LOCK_WAIT_MS = 300,  // a crash does not wait long for a reading
};

// Called once, from the thread that crashed first; `what` names the crash.
typedef void (*CrashFn)(void* context, const char* what);

void InstallCrashHandBack(CrashFn hand_back, void* context);

// The crash's hand-back while active operation regulates and the fan is not
// locked yet: one try under `lock`, kept, so that no other thread of this
// process writes after it. A verified one locks the fan (interlocked), as the
// exit's does, so none arms the guard again; clears the guard's flag and
// removes the marker. One line to the log file; no window touched.
void HandBackAfterCrash(const char* what, int active, int32_t* fan_locked, EcLock& lock,
                        FanWatch& watch);

#endif
