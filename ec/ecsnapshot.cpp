#include "ec/ecsnapshot.h"

#include "ec/ecport.h"

// Registers 0x7C and 0x7E share one text, so ignoring "BAT" drops both.
static const char kBat[] = "BAT";

const SensorMapEntry sensor_map[SENSOR_COUNT] = {
    {0x78, "CPU"}, {0x79, "APS"}, {0x7A, "PCM"}, {0x7B, "GPU"}, {0x7C, kBat},  {0x7D, "X7D"},
    {0x7E, kBat},  {0x7F, "X7F"}, {0xC0, "BUS"}, {0xC1, "PCI"}, {0xC2, "PWR"}, {0xC3, "XC3"},
};

int SampleEc(EcSnapshot& sample) {
  sample.fan_control = 0xFF;
  sample.fan_rpm_low = 0;
  sample.fan_rpm_high = 0;
  for (int i = 0; i < SENSOR_COUNT; i++) sample.sensor_temp[i] = 0;

  int ok = readec(EC_REG_FAN_CONTROL, &sample.fan_control) &&
           readec(EC_REG_FAN_RPM_LOW, &sample.fan_rpm_low) &&
           readec(EC_REG_FAN_RPM_HIGH, &sample.fan_rpm_high);
  if (!ok) return 0;
  for (int i = 0; i < SENSOR_COUNT; i++) {
    ok = readec(sensor_map[i].reg, &sample.sensor_temp[i]);
    sample.sensor_register[i] = sensor_map[i].reg;
    sample.sensor_label[i] = sensor_map[i].label;
    if (!ok) return 0;
  }
  return 1;
}

bool SamplesAgree(const EcSnapshot& a, const EcSnapshot& b) {
  if (a.fan_control != b.fan_control) return false;
  for (int i = 0; i < SENSOR_COUNT; i++) {
    int ta = a.sensor_temp[i], tb = b.sensor_temp[i];
    if (ta > EC_TEMP_ABSENT || tb > EC_TEMP_ABSENT) return false;
    if (ta - tb > 1 || tb - ta > 1) return false;
  }
  return true;
}
