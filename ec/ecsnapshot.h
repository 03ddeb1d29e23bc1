// One verified reading of the EC, and the fixed map of its temperature
// registers. Window-free.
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
};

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

// One pass of fifteen register reads; 1 when all succeeded.
int SampleEc(EcSnapshot& sample);

// The agreement rule of a verified read: same fan byte, every temperature at
// most 0x80 in both and no more than 1 apart.
bool SamplesAgree(const EcSnapshot& a, const EcSnapshot& b);

#endif
