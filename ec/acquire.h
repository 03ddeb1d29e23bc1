// The EC's transaction groups: a verified reading (pairs of passes until two
// agree) and a fan command's write and read-back. Each runs under the EC
// lock, and each pass or command under the shared bus too.
#ifndef QUORVEL_EC_ACQUIRE_H
#define QUORVEL_EC_ACQUIRE_H

#include <stdint.h>

#include "ec/eclock.h"
#include "ec/ecsnapshot.h"
#include "ec/sharedbus.h"

enum {
  ACQUIRE_ATTEMPTS = 3,
  ACQUIRE_PAUSE_MS = 200,  // after a pair that did not agree, lock held
};

// Holds `lock` for the whole reading, pauses included, and `bus` around each
// pass; the first reading reads the EC's revision first where that is
// wanted (ec/ecmachine.h); a pass whose bus was not obtained in time fails. Writes `destination`
// only while holding the lock: cleared first, then the first pass of the
// agreeing pair. 1 when a pair agreed; 0 leaves it all zero. Without the lock
// no transaction runs. `bus_report`, when given, gets the BUS_* bits that the
// passes met together.
int AcquireVerified(EcLock& lock, SharedBus& bus, EcSnapshot& destination, int* bus_report);

struct FanWrite {
  int reached_ec;  // lock and bus were held: the write and the read-back ran
  int written;     // the write's transaction ended as the protocol asks
  int read_ok;     // the read-back succeeded
  int cut_off;     // the read-back failed because the waits were cancelled
  uint8_t byte;    // the byte read back; unchanged when the read-back failed
  int bus_report;  // BUS_* bits
};

// The bytes register 0x2F may ever be given: the levels 0..7, full speed
// 0x40 and the hand-back 0x80. Any other byte means something else to the EC
// (0xFF: bits 6 and 7 together run the fan disengaged at full speed).
int IsFanCommandByte(int level);

// Writes `level` to register 0x2F and reads it back (WriteFanControl,
// ec/handback.h), exactly one transaction each under `lock` and `bus`, so no
// reading falls between them. `result.byte`
// holds the byte to keep when the read-back fails. `reading_byte`, when
// given, is a reading's fan byte that another thread writes under the lock:
// under the lock it gives that byte and gets the one read back. A `safety`
// write (the hand-back, the critical override) waits for the bus at most
// SAFETY_BUS_WAIT_MS and then goes ahead without it. A byte that is not a fan
// command never reaches the EC.
void WriteFanVerified(EcLock& lock, SharedBus& bus, int level, FanWrite& result,
                      uint8_t* reading_byte, int safety = 0);

#endif
