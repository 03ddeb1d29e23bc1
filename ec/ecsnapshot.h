// One verified reading of the EC, and the map of its temperature registers:
// twelve on the T43's EC, the first eight of them on an EC whose revision
// says so (ec/ecmachine.h). Window-free.
#ifndef QUORVEL_EC_ECSNAPSHOT_H
#define QUORVEL_EC_ECSNAPSHOT_H

#include <stdint.h>

enum { SENSOR_COUNT = 12 };

struct EcSnapshot {
  uint8_t fan_control;                // register 0x2F: bit 7 = EC firmware regulates
  uint8_t fan_rpm_low;                // register 0x84
  uint8_t fan_rpm_high;               // register 0x85
  uint8_t sensor_temp[SENSOR_COUNT];  // degrees C, 0x80 = absent
  int32_t sensor_register[SENSOR_COUNT];
  const char* sensor_label[SENSOR_COUNT];  // points into sensor_map, never owned
  // Zero on the T43, so a reading built as before means what it meant.
  uint8_t eight_sensors;  // only the first EIGHT_SENSOR_COUNT entries are sensors
  uint8_t two_speeds;     // TWO_FANS or SECOND_TACH: the second fan's fields below were read
  uint8_t fan2_control;   // TWO_FANS: register 0x2F as the second fan has it
  uint8_t fan2_rpm_low;
  uint8_t fan2_rpm_high;
};

enum {
  EIGHT_SENSOR_COUNT = 8,
  SECOND_TACH = 1,  // a second speed through the fan select
  TWO_FANS = 2,     // a second fan with its own level
};

// The sensors of this reading's layout: SENSOR_COUNT or EIGHT_SENSOR_COUNT.
int SensorCount(const EcSnapshot& sample);

struct SensorMapEntry {
  int32_t reg;
  const char* label;
};

extern const SensorMapEntry sensor_map[SENSOR_COUNT];

enum {
  EC_REG_FAN_CONTROL = 0x2F,
  EC_REG_FAN_RPM_LOW = 0x84,
  EC_REG_FAN_RPM_HIGH = 0x85,
  EC_TEMP_ABSENT = 0x80,
};

// One pass of fifteen register reads (eleven with eight sensors; the second
// fan's three more, between the selects, where ec_machine has one); 1 when
// all succeeded.
int SampleEc(EcSnapshot& sample);

// The agreement rule of a verified read: same layout and fan bytes, every
// temperature of the layout at most 0x80 in both and no more than 1 apart.
bool SamplesAgree(const EcSnapshot& a, const EcSnapshot& b);

#endif
