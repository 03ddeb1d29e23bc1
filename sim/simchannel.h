// The control channel of the simulated EC: its whole state in named shared
// memory, guarded by a named mutex, so that the port-driver DLL inside one
// process and a test or console tool in another see the same EC.
#ifndef QUORVEL_SIM_SIMCHANNEL_H
#define QUORVEL_SIM_SIMCHANNEL_H

#include <windows.h>

#include "sim/simstate.h"

struct SimChannel {
  HANDLE mutex = NULL;
  HANDLE mapping = NULL;
  SimEcState* state = nullptr;
};

enum SimOpenMode { SIM_OPEN_EXISTING, SIM_OPEN_OR_CREATE };

// Maps the channel's state. A channel made here starts from *fresh (copied
// under the lock); an existing one is kept as it is. 0 when the channel is
// missing (SIM_OPEN_EXISTING), cannot be made, or holds another layout.
int SimChannelOpen(SimChannel& c, const char* name, SimOpenMode mode, const SimEcState* fresh,
                   int* created);
void SimChannelClose(SimChannel& c);

// The lock around every look at or change of the state. Lock also lets the
// model time catch up with the system clock, which every user shares.
int SimChannelLock(SimChannel& c);
void SimChannelUnlock(SimChannel& c);

// The text of simec.ini beside `module` (NULL: the program); an empty text
// when there is none, which means the same as an empty file.
void SimReadSettingsBeside(HMODULE module, char* text, size_t size);

#endif
