// What the start learned of this EC and its machine, for the EC layer: which
// registers hold sensors, how many fans register 0x2F serves, and whether
// the fan may be written at all. One of the EC layer's few file-scope
// statics: the program sets it once, before the EC thread starts and before
// the first write (the guard process from its command line); every
// transaction after only reads it. Its defaults are the T43's: twelve
// sensors, one fan, writes allowed. Window-free.
#ifndef QUORVEL_EC_ECMACHINE_H
#define QUORVEL_EC_ECMACHINE_H

#include <stdint.h>

enum {
  EC_REG_FAN_SELECT =
      0x31,  // bit 0 selects the fan on dual-fan models; the backlight's on IBM-era ones
  EC_REG_REVISION = 0xEF,        // the EC's functional revision
  EC_EIGHT_SENSOR_REVISION = 3,  // from here on only 0x78..0x7F are sensors
};

enum EcRevisionState {
  EC_REVISION_UNWANTED = 0,  // not read: the twelve sensors (the tests' EC)
  EC_REVISION_WANTED,        // read by the first reading, before its passes
  EC_REVISION_READ,
  EC_REVISION_FAILED,  // not read then, nor ever after: the twelve sensors
};

struct EcMachine {
  int32_t may_write;      // 0: 0x2F and 0x31 are never written (watch only)
  int32_t dual_fan;       // every level written to both fans, both read back
  int32_t second_tach;    // a second speed read through the fan select; one fan written
  int32_t eight_sensors;  // the revision is EC_EIGHT_SENSOR_REVISION or more
  // Written once by whichever thread takes the first reading, under the EC
  // lock; the window thread looks at them after that reading's answer.
  int32_t revision_state;  // EcRevisionState
  uint8_t revision;
};

extern EcMachine ec_machine;

// The T43's: what the host tests and a program that learned nothing run.
void ResetEcMachine();

// 1 when the EC's revision byte means the eight-sensor layout.
int EightSensorRevision(uint8_t revision);

// The one way to 0x2F and 0x31: every fan write, the select, the hand-back,
// the guard's and the crash's go through here. Refused without a
// transaction (0) where the machine may not be written there: nothing at
// all in watch-only operation, and 0x31 on a machine with one tachometer.
int writefanreg(int reg, int value);

// With the revision wanted: reads register 0xEF, once, and takes its layout.
// Callers hold the EC lock (and the shared bus, when `bus_held`; without it
// the read is given up as failed).
void ReadRevisionOnce(int bus_held);

// Selects fan 0 or 1 by bit 0 of 0x31, keeping its other bits. 1 when the
// select was read and written.
int selectfan(int fan);

#endif
