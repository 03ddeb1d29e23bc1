// The notebook's heat and its fan. One heat node behind the CPU sensor warms
// with the load and loses heat to the ambient air, the faster the faster the
// fan turns; the other sensors follow it with lags of their own. The fan
// follows its level with inertia. Tuned so that the demo cycle passes the
// program's default thresholds (50..70 C) and cools again within minutes.
#include <math.h>
#include <string.h>

#include "sim/simprotocol.h"
#include "sim/simstate.h"

const uint8_t sim_sensor_regs[SIM_SENSORS] = {0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D,
                                              0x7E, 0x7F, 0xC0, 0xC1, 0xC2, 0xC3};

const char* const sim_machine_names[MACHINE_COUNT] = {"t43", "newer_ec", "p50", "l380", "t43_07"};

namespace {

enum {
  STEP_MS = 250,
  MAX_ADVANCE_MS = 10 * 60 * 1000,  // a long-stopped clock does not replay hours
  IDLE_LOAD = 10,
  FULL_LOAD = 100,
};

const double kCoreTauS = 40.0;     // heat node, fan standing
const double kIdleRise = 12.0;     // degrees over ambient at no load, fan standing
const double kFullRise = 75.0;     // at 100 %
const double kCoolPerKrpm = 0.12;  // extra cooling per 1000 rpm
const double kFanTauS = 1.5;       // fan inertia
const double kLevelRpm[8] = {0, 1900, 2400, 2900, 3300, 3700, 4000, 4300};
const double kFullSpeedRpm = 5400;

// How each sensor sees the heat node: share of its rise, offset, lag.
struct SensorModel {
  double share, offset, tau_s;
};
const SensorModel kSensors[SIM_SENSORS] = {
    {1.00, 0, 2},   {0.55, 3, 30}, {0.70, 2, 20}, {0.80, 1, 15}, {0.25, 2, 120}, {0.40, 1, 60},
    {0.25, 1, 120}, {0.40, 1, 60}, {0.50, 0, 25}, {0.45, 2, 40}, {0.60, 4, 30},  {0.35, 0, 60},
};

// The firmware's own curve, used while bit 7 of the fan byte is set.
double AutoRpm(int max_temp) {
  if (max_temp >= 80) return kFullSpeedRpm;
  if (max_temp >= 70) return kLevelRpm[7];
  if (max_temp < 45) return kLevelRpm[0];
  return kLevelRpm[1 + (max_temp - 45) / 5];
}

// A newer EC's 0xC0..0xC3 are no sensors: what they hold then.
const uint8_t kNewerHighBytes[4] = {0xA5, 0xFF, 0x93, 0x81};

bool Newer(const SimEcState& s) { return s.machine != MACHINE_T43 && s.machine != MACHINE_T43_07; }

int SensorsOf(const SimEcState& s) { return Newer(s) ? 8 : SIM_SENSORS; }

bool SecondFanSelected(const SimEcState& s) {
  return s.machine == MACHINE_P50 && (s.regs[SIM_REG_FAN_SELECT] & 1);
}

int MaxPresentTemp(const SimEcState& s) {
  int m = 0;
  for (int i = 0; i < SensorsOf(s); i++) {
    uint8_t t = s.regs[sim_sensor_regs[i]];
    if (t != SIM_TEMP_ABSENT && t > m) m = t;
  }
  return m;
}

double TargetRpm(const SimEcState& s, uint8_t fan) {
  // The L380 runs its own way whatever 0x2F holds; the quirk's 0x07 is the curve.
  if (s.machine == MACHINE_L380 || s.start_quirk) return AutoRpm(MaxPresentTemp(s));
  if (fan & SIM_FAN_AUTO) return AutoRpm(MaxPresentTemp(s));
  if (fan & 0x40) return kFullSpeedRpm;
  return kLevelRpm[fan & 7];
}

uint8_t TempByte(double t) {
  long r = lround(t);
  if (r < 0) r = 0;
  if (r > 0x7F) r = 0x7F;  // 0x80 and up mean "absent" or a fault
  return (uint8_t)r;
}

uint8_t RpmByte(double rpm, int high) {
  long r = lround(rpm);
  if (r < 0) r = 0;
  if (r > 0xFFFF) r = 0xFFFF;
  return (uint8_t)(high ? r >> 8 : r & 0xFF);
}

void Publish(SimEcState& s) {
  for (int i = 0; i < SensorsOf(s); i++) {
    uint8_t reg = sim_sensor_regs[i];
    if (s.pinned[reg]) continue;
    s.regs[reg] = s.absent[reg] ? (uint8_t)SIM_TEMP_ABSENT : TempByte(s.temp[i]);
  }
  if (!s.pinned[SIM_REG_RPM_LOW]) s.regs[SIM_REG_RPM_LOW] = RpmByte(s.rpm, 0);
  if (!s.pinned[SIM_REG_RPM_HIGH]) s.regs[SIM_REG_RPM_HIGH] = RpmByte(s.rpm, 1);
}

double Cooling(double rpm) { return 1.0 + kCoolPerKrpm * rpm / 1000.0; }

// Two fans cool as one at their mean speed.
double CoolingRpm(const SimEcState& s) {
  return s.machine == MACHINE_P50 ? (s.rpm + s.rpm2) / 2 : s.rpm;
}

// A first-order lag over dt: exact for a constant target.
double Lag(double value, double target, double dt_s, double tau_s) {
  return target + (value - target) * exp(-dt_s / tau_s);
}

// Degrees over ambient that the heat node settles at, by load and fan.
double Rise(const SimEcState& s, double rpm) {
  double load = SimCurrentLoad(s) / 100.0;
  return (kIdleRise + (kFullRise - kIdleRise) * load) / Cooling(rpm);
}

void Step(SimEcState& s, double dt_s) {
  s.rpm = Lag(s.rpm, TargetRpm(s, s.regs[SIM_REG_FAN]), dt_s, kFanTauS);
  if (s.machine == MACHINE_P50) s.rpm2 = Lag(s.rpm2, TargetRpm(s, s.fan2), dt_s, kFanTauS);
  double cooling_rpm = CoolingRpm(s);
  s.core = Lag(s.core, s.ambient + Rise(s, cooling_rpm), dt_s, kCoreTauS / Cooling(cooling_rpm));
  for (int i = 0; i < SIM_SENSORS; i++) {
    const SensorModel& m = kSensors[i];
    double t = s.ambient + m.share * (s.core - s.ambient) + m.offset;
    s.temp[i] = Lag(s.temp[i], t, dt_s, m.tau_s);
  }
  Publish(s);
}

}  // namespace

int SimCurrentLoad(const SimEcState& s) {
  if (s.profile != PROFILE_CYCLE) return s.load;
  uint32_t period_ms = (uint32_t)(s.period_s > 0 ? s.period_s : 1) * 1000u;
  uint32_t phase = (s.clock_ms - s.profile_start_ms) % period_ms;
  // Idle a tenth, busy a third, then idle again to cool down.
  if (phase < period_ms / 10) return IDLE_LOAD;
  if (phase < period_ms / 10 + period_ms / 3) return FULL_LOAD;
  return IDLE_LOAD;
}

void SimRestart(SimEcState& s) {
  // The notebook starts settled at the current load with the fan standing.
  s.profile_start_ms = s.clock_ms;
  s.core = s.ambient + Rise(s, 0);
  for (int i = 0; i < SIM_SENSORS; i++) {
    const SensorModel& m = kSensors[i];
    s.temp[i] = s.ambient + m.share * (s.core - s.ambient) + m.offset;
  }
  s.step_rest_ms = 0;
  Publish(s);
  s.rpm = TargetRpm(s, s.regs[SIM_REG_FAN]);
  s.rpm2 = s.machine == MACHINE_P50 ? TargetRpm(s, s.fan2) : 0;
  Publish(s);
}

void SimSetMachine(SimEcState& s, int machine) {
  s.machine = machine;
  s.regs[SIM_REG_REVISION] = Newer(s) ? 3 : 0;
  for (int i = 8; i < SIM_SENSORS; i++) {
    uint8_t reg = sim_sensor_regs[i];
    s.pinned[reg] = Newer(s);
    if (Newer(s)) s.regs[reg] = kNewerHighBytes[i - 8];
  }
  s.start_quirk = machine == MACHINE_T43_07;
  if (s.start_quirk) s.regs[SIM_REG_FAN] = SIM_QUIRK_START;
  s.fan2 = SIM_FAN_AUTO;
  s.regs[SIM_REG_FAN_SELECT] = 0;
}

uint8_t SimHostRead(const SimEcState& s, int reg) {
  if (SecondFanSelected(s)) {
    if (reg == SIM_REG_FAN) return s.fan2;
    if (reg == SIM_REG_RPM_LOW) return RpmByte(s.rpm2, 0);
    if (reg == SIM_REG_RPM_HIGH) return RpmByte(s.rpm2, 1);
  }
  return s.regs[reg & 0xFF];
}

void SimHostStore(SimEcState& s, int reg, uint8_t value) {
  if (reg == SIM_REG_FAN && SecondFanSelected(s)) {
    s.fan2 = value;
    return;
  }
  if (reg == SIM_REG_FAN) s.start_quirk = 0;  // any write sets it right
  s.regs[reg & 0xFF] = value;
}

void SimAdvance(SimEcState& s, uint32_t ms) {
  if (ms > MAX_ADVANCE_MS) ms = MAX_ADVANCE_MS;
  uint32_t total = s.step_rest_ms + ms;
  while (total >= STEP_MS) {
    s.clock_ms += STEP_MS;
    Step(s, STEP_MS / 1000.0);
    total -= STEP_MS;
  }
  s.step_rest_ms = total;
}
