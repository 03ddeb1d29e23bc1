// The control channel of the simulated EC: its whole state in named shared
// memory, so that the port-driver DLL inside one process and a test or console
// tool in another see the same EC.
//
// Two locks guard it. A lock word in the shared block itself, taken with
// interlocked operations, guards the state: a port call takes only that one,
// so it costs no call into the system (under Wine, no server round trip). The
// named mutex is taken around it by the control side (commands, snapshots,
// the driver's start and stop), so that controllers wait for each other in the
// kernel and only the short port calls ever spin.
//
// A holder of the lock word that died (its thread ended, or its process) would
// keep everyone out for ever; a waiter that sees one holder for
// SIM_LOCK_CHECK_MS asks the system whether that thread still runs, and takes
// the lock over when it does not. The state is still whole then: every change
// is a few plain stores. A live holder is never overtaken, however long it
// takes; should the system have given the dead holder's id to a new thread,
// the takeover waits until that one ends too.
#ifndef QUORVEL_SIM_SIMCHANNEL_H
#define QUORVEL_SIM_SIMCHANNEL_H

#include <windows.h>

#include "sim/simshared.h"

enum { SIM_LOCK_CHECK_MS = 100 };

struct SimChannel {
  HANDLE mutex = NULL;
  HANDLE mapping = NULL;
  SimShared* shared = nullptr;
  SimEcState* state = nullptr;  // &shared->state while open
};

enum SimOpenMode { SIM_OPEN_EXISTING, SIM_OPEN_OR_CREATE };

// Maps the channel's state. A channel made here starts from *fresh (copied
// under the lock); an existing one is kept as it is. 0 when the channel is
// missing (SIM_OPEN_EXISTING), cannot be made, or holds another layout.
int SimChannelOpen(SimChannel& c, const char* name, SimOpenMode mode, const SimEcState* fresh,
                   int* created);
void SimChannelClose(SimChannel& c);

// The control side's lock: the named mutex, then the lock word. Lock also lets
// the model time catch up with the system clock, which every user shares.
int SimChannelLock(SimChannel& c);
void SimChannelUnlock(SimChannel& c);

// A port call's lock: the lock word only, no system call unless it is
// contended. Catches the model time up as SimChannelLock does.
int SimChannelLockPorts(SimChannel& c);
void SimChannelUnlockPorts(SimChannel& c);

// The start state from simec.ini beside `module` (NULL: the program), as
// SimStartState makes it; no file means the same as an empty one.
void SimStartStateBeside(HMODULE module, SimEcState& s);

#endif
