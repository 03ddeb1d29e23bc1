// The fan handed back to the EC firmware: 0x80 in register 0x2F (bit 7: the
// EC regulates with its own curve), read back to be sure it took. Every
// write of the fan byte goes through WriteFanControl; a hand-back is that
// write with 0x80, tried again where the caller can afford to. Callers hold
// EcLock, or are the only ones left to talk to the EC. Window-free.
#ifndef QUORVEL_EC_HANDBACK_H
#define QUORVEL_EC_HANDBACK_H

#include <stdint.h>

enum {
  HAND_BACK_BYTE = 0x80,
  HAND_BACK_PAUSE_MS = 100,  // between tries: an EC busy with its own work gets a moment
};

// Writes `level` to register 0x2F, then reads it back: exactly one
// transaction each, through the gate of ec/ecmachine.h (nothing at all in
// watch-only operation). On a dual-fan machine each fan in turn, by its
// select, and the first selected again; then `*read_ok` needs both
// read-backs, and `*byte` is a fan's byte that differs from `level` when one
// does. 1 when the write's transaction ended as the protocol asks;
// `*read_ok` says whether the read-back did, and `*byte` keeps what it held
// when it did not.
int WriteFanControl(int level, uint8_t* byte, int* read_ok);

// The hand-back, at most `tries` times until the read-back shows 0x80, with
// HAND_BACK_PAUSE_MS between tries. `drain`: a byte left in the output
// buffer is taken before each try, as a process that died inside a
// transaction leaves one there. 1 when verified; `*byte` and `*read_ok` are
// the last try's read-back (`*read_ok` 0 when none ran).
int HandBackFan(int tries, int drain, uint8_t* byte, int* read_ok);

#endif
