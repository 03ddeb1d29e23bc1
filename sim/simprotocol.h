// The EC's side of the wire: ports, status bits, commands and the registers
// the model gives meaning to.
//
// The simulator names these itself instead of including the program's ec/
// headers: it stands for the hardware, which exists apart from the program,
// so a wrong constant in the program shows up as a failing exchange instead
// of being mirrored here.
#ifndef QUORVEL_SIM_SIMPROTOCOL_H
#define QUORVEL_SIM_SIMPROTOCOL_H

enum {
  SIM_PORT_DATA = 0x62,
  SIM_PORT_SC = 0x66,  // status when read, command when written
  SIM_ST_OBF = 0x01,   // output buffer full: a byte for the host
  SIM_ST_IBF = 0x02,   // input buffer full: the EC has not taken the host's byte
  SIM_CMD_READ = 0x80,
  SIM_CMD_WRITE = 0x81,
  SIM_REG_FAN = 0x2F,  // the host's fan byte: bit 7 the firmware's curve, else a level
  SIM_FAN_AUTO = 0x80,
  SIM_REG_RPM_LOW = 0x84,
  SIM_REG_RPM_HIGH = 0x85,
  SIM_TEMP_ABSENT = 0x80,     // what a temperature register with no sensor reads
  SIM_REG_FAN_SELECT = 0x31,  // bit 0: the second fan, on a machine that has one
  SIM_REG_REVISION = 0xEF,    // the EC's functional revision
  SIM_QUIRK_START = 0x07,     // what 0x2F may read at boot on IBM-era ECs
};

#endif
