// What the control channel's named mapping holds. Apart from the channel's
// code, so that the simulated PawnIO kernel driver, which has no Windows
// user headers, maps the same layout.
#ifndef QUORVEL_SIM_SIMSHARED_H
#define QUORVEL_SIM_SIMSHARED_H

#include "sim/simstate.h"

struct SimShared {
  volatile long owner;      // thread id of the lock word's holder, 0 when free
  volatile long takeovers;  // locks taken from a holder that had died
  SimEcState state;
};

#endif
