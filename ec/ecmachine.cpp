#include "ec/ecmachine.h"

#include "ec/ecport.h"
#include "ec/ecsnapshot.h"

EcMachine ec_machine = {1, 0, 0, 0, EC_REVISION_UNWANTED, 0};

void ResetEcMachine() {
  ec_machine.may_write = 1;
  ec_machine.dual_fan = 0;
  ec_machine.second_tach = 0;
  ec_machine.eight_sensors = 0;
  ec_machine.revision_state = EC_REVISION_UNWANTED;
  ec_machine.revision = 0;
}

void ReadRevisionOnce(int bus_held) {
  if (ec_machine.revision_state != EC_REVISION_WANTED) return;
  uint8_t revision = 0;
  int read = bus_held && readec(EC_REG_REVISION, &revision);
  ec_machine.revision = revision;
  ec_machine.eight_sensors = read && EightSensorRevision(revision);
  ec_machine.revision_state = read ? EC_REVISION_READ : EC_REVISION_FAILED;
}

int EightSensorRevision(uint8_t revision) { return revision >= EC_EIGHT_SENSOR_REVISION; }

int writefanreg(int reg, int value) {
  if (!ec_machine.may_write) return 0;
  if (reg == EC_REG_FAN_SELECT) {
    if (!ec_machine.dual_fan && !ec_machine.second_tach) return 0;
  } else if (reg != EC_REG_FAN_CONTROL) {
    return 0;
  }
  return writeec(reg, value);
}

int selectfan(int fan) {
  uint8_t select = 0;
  if (!readec(EC_REG_FAN_SELECT, &select)) return 0;
  int wanted = fan ? (select | 1) : (select & 0xFE);
  if (wanted == select) return 1;
  return writefanreg(EC_REG_FAN_SELECT, wanted);
}
