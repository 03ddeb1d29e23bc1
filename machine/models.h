// What differs between ThinkPad families that the program must know before
// it touches the EC, looked up by the first characters of the BIOS version.
// Window-free.
#ifndef QUORVEL_MACHINE_MODELS_H
#define QUORVEL_MACHINE_MODELS_H

#include <stdint.h>

struct ModelTraits {
  const char* bios_prefix;  // the BIOS version starts with this ("N1E")
  const char* models;       // the models it names, for the log ("P50")
  uint8_t dual_fan;         // bit 0 of 0x31 selects the fan 0x2F and 0x84/0x85 serve
  uint8_t second_tach;      // a second fan speed to read, no second fan to set
  uint8_t other_interface;  // regulated through other registers: 0x2F must never be written
  uint8_t start_quirk;      // 0x2F may read 0x07 at boot while the firmware regulates
};

// The family's row, or null when the table does not name it (then nothing
// differs from the single-fan T43 way but the start quirk's absence).
const ModelTraits* LookUpModel(const char* bios_version);

#endif
