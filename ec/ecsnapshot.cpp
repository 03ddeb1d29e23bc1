#include "ec/ecsnapshot.h"

#include "ec/ecmachine.h"
#include "ec/ecport.h"

// Registers 0x7C and 0x7E share one text, so ignoring "BAT" drops both.
static const char kBat[] = "BAT";

const SensorMapEntry sensor_map[SENSOR_COUNT] = {
    {0x78, "CPU"}, {0x79, "APS"}, {0x7A, "PCM"}, {0x7B, "GPU"}, {0x7C, kBat},  {0x7D, "X7D"},
    {0x7E, kBat},  {0x7F, "X7F"}, {0xC0, "BUS"}, {0xC1, "PCI"}, {0xC2, "PWR"}, {0xC3, "XC3"},
};

int SensorCount(const EcSnapshot& sample) {
  return sample.eight_sensors ? (int)EIGHT_SENSOR_COUNT : (int)SENSOR_COUNT;
}

namespace {

// Each fan's bytes with its select, ending with the first fan selected, so
// that whatever runs next finds it so.
int SampleBothFans(EcSnapshot& sample) {
  if (!selectfan(0)) return 0;
  int ok = readec(EC_REG_FAN_CONTROL, &sample.fan_control) &&
           readec(EC_REG_FAN_RPM_LOW, &sample.fan_rpm_low) &&
           readec(EC_REG_FAN_RPM_HIGH, &sample.fan_rpm_high) && selectfan(1) &&
           (!ec_machine.dual_fan || readec(EC_REG_FAN_CONTROL, &sample.fan2_control)) &&
           readec(EC_REG_FAN_RPM_LOW, &sample.fan2_rpm_low) &&
           readec(EC_REG_FAN_RPM_HIGH, &sample.fan2_rpm_high);
  int back = selectfan(0);
  if (ok && back) sample.two_speeds = (uint8_t)(ec_machine.dual_fan ? TWO_FANS : SECOND_TACH);
  return ok && back;
}

}  // namespace

int SampleEc(EcSnapshot& sample) {
  sample.fan_control = 0xFF;
  sample.fan_rpm_low = 0;
  sample.fan_rpm_high = 0;
  for (int i = 0; i < SENSOR_COUNT; i++) sample.sensor_temp[i] = 0;
  sample.eight_sensors = (uint8_t)(ec_machine.eight_sensors != 0);
  sample.two_speeds = 0;
  sample.fan2_control = 0;
  sample.fan2_rpm_low = 0;
  sample.fan2_rpm_high = 0;

  int ok = 0;
  // Watch-only operation writes no select, so it reads one fan.
  if (ec_machine.may_write && (ec_machine.dual_fan || ec_machine.second_tach))
    ok = SampleBothFans(sample);
  else
    ok = readec(EC_REG_FAN_CONTROL, &sample.fan_control) &&
         readec(EC_REG_FAN_RPM_LOW, &sample.fan_rpm_low) &&
         readec(EC_REG_FAN_RPM_HIGH, &sample.fan_rpm_high);
  if (!ok) return 0;
  int count = SensorCount(sample);
  for (int i = count; i < SENSOR_COUNT; i++) {
    sample.sensor_temp[i] = EC_TEMP_ABSENT;
    sample.sensor_register[i] = sensor_map[i].reg;
    sample.sensor_label[i] = sensor_map[i].label;
  }
  for (int i = 0; i < count; i++) {
    ok = readec(sensor_map[i].reg, &sample.sensor_temp[i]);
    sample.sensor_register[i] = sensor_map[i].reg;
    sample.sensor_label[i] = sensor_map[i].label;
    if (!ok) return 0;
  }
  return 1;
}

bool SamplesAgree(const EcSnapshot& a, const EcSnapshot& b) {
  if (a.fan_control != b.fan_control) return false;
  if (a.eight_sensors != b.eight_sensors || a.two_speeds != b.two_speeds) return false;
  if (a.fan2_control != b.fan2_control) return false;
  for (int i = 0; i < SensorCount(a); i++) {
    int ta = a.sensor_temp[i], tb = b.sensor_temp[i];
    if (ta > EC_TEMP_ABSENT || tb > EC_TEMP_ABSENT) return false;
    if (ta - tb > 1 || tb - ta > 1) return false;
  }
  return true;
}
