// What the start makes of the machine (identity, model row, firmware verdict,
// TrustEc, EC revision), the first reading's 0x07 on the families that show
// it at boot, and the texts of a reading of eight sensors or two fans.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "core/decision.h"
#include "core/machineplan.h"
#include "core/sampletext.h"
#include "settings/settingskeys.h"

namespace {

const ModelTraits kT43 = {"1Y", "T43/T43p", 0, 0, 0, 1};
const ModelTraits kP50 = {"N1E", "P50", 1, 0, 0, 0};
const ModelTraits kL380 = {"R0R", "L380", 0, 0, 1, 0};

FirmwareCheck Verdict(FirmwareVerdict verdict) {
  FirmwareCheck c;
  memset(&c, 0, sizeof c);
  c.verdict = verdict;
  c.may_write = verdict == FIRMWARE_CHECKED || verdict == FIRMWARE_UNCHECKED;
  snprintf(c.reason, sizeof c.reason, "verdict %d", (int)verdict);
  return c;
}

TEST(PlanMachine, TheVerdictTheModelAndTrustEcDecideWhatMayBeWritten) {
  struct {
    const ModelTraits* model;
    FirmwareVerdict verdict;
    int trust_ec;
    int may_write, dual_fan, second_tach;
    int start_quirk;
    const char* firmware_line;
  } const cases[] = {
      {&kT43, FIRMWARE_CHECKED, 0, 1, 0, 0, 1, "固件检查: verdict 0"},
      {&kT43, FIRMWARE_UNCHECKED, 0, 1, 0, 0, 1, "固件检查: verdict 1"},
      {&kP50, FIRMWARE_CHECKED, 0, 1, 1, 0, 0, "固件检查: verdict 0"},
      {nullptr, FIRMWARE_CHECKED, 0, 1, 0, 0, 0, "固件检查: verdict 0"},
      {nullptr, FIRMWARE_NOT_THINKPAD, 0, 0, 0, 0, 0, "固件检查: verdict 2; 只监视, 不写 EC"},
      {&kP50, FIRMWARE_NO_HFSP, 0, 0, 0, 0, 0, "固件检查: verdict 4; 只监视, 不写 EC"},
      {&kT43, FIRMWARE_BAD_AML, 0, 0, 0, 0, 0, "固件检查: verdict 5; 只监视, 不写 EC"},
      // The owner's word: a firmware the check does not recognise is regulated.
      {&kP50, FIRMWARE_NO_HFSP, 1, 1, 1, 0, 0, "固件检查: verdict 4; TrustEc=1: 仍然调节风扇"},
      {nullptr, FIRMWARE_NOT_THINKPAD, 1, 1, 0, 0, 0,
       "固件检查: verdict 2; TrustEc=1: 仍然调节风扇"},
      {&kT43, FIRMWARE_BAD_AML, 2, 0, 0, 0, 0, "固件检查: verdict 5; 只监视, 不写 EC"},
      // Where 0x2F means nothing no word of the owner's makes it mean something.
      {&kL380, FIRMWARE_OTHER_INTERFACE, 0, 0, 0, 0, 0, "固件检查: verdict 3; 只监视, 不写 EC"},
      {&kL380, FIRMWARE_OTHER_INTERFACE, 1, 0, 0, 0, 0, "固件检查: verdict 3; 只监视, 不写 EC"},
      {&kL380, FIRMWARE_CHECKED, 1, 0, 0, 0, 0, "固件检查: verdict 0; 只监视, 不写 EC"},
  };
  MachineIdentity id;
  memset(&id, 0, sizeof id);
  snprintf(id.manufacturer, sizeof id.manufacturer, "LENOVO");
  snprintf(id.bios_version, sizeof id.bios_version, "N1EET82W");
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const auto& c = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    FirmwareCheck check = Verdict(c.verdict);
    MachinePlan plan;
    PlanMachine(id, c.model, check, c.trust_ec, plan);
    EXPECT_EQ(c.may_write, plan.ec.may_write);
    EXPECT_EQ(c.dual_fan, plan.ec.dual_fan);
    EXPECT_EQ(c.second_tach, plan.ec.second_tach);
    EXPECT_EQ(EC_REVISION_WANTED, plan.ec.revision_state);
    EXPECT_EQ(c.start_quirk, plan.start_quirk);
    EXPECT_EQ(!c.may_write, plan.watch_only);
    EXPECT_EQ(c.may_write ? "" : check.reason, std::string(plan.watch_reason));
    ASSERT_EQ(3, plan.line_count);
    EXPECT_EQ("机器: LENOVO / - / - / -, BIOS N1EET82W", std::string(plan.lines[0]));
    EXPECT_EQ(c.firmware_line, std::string(plan.lines[2]));
  }
}

TEST(PlanMachine, TheModelRowAndTheRevisionAreLoggedAsFound) {
  MachineIdentity id;
  memset(&id, 0, sizeof id);
  FirmwareCheck check = Verdict(FIRMWARE_CHECKED);
  MachinePlan plan;
  PlanMachine(id, &kP50, check, 0, plan);
  EXPECT_EQ("机器: - / - / - / -, BIOS -", std::string(plan.lines[0]));
  EXPECT_EQ("型号表: N1E (P50): 双风扇", std::string(plan.lines[1]));
  PlanMachine(id, &kT43, check, 0, plan);
  EXPECT_EQ("型号表: 1Y (T43/T43p): 启动时 0x2F 可能为 0x07", std::string(plan.lines[1]));
  PlanMachine(id, nullptr, check, 0, plan);
  EXPECT_EQ("型号表: 未列出 (按单风扇处理)", std::string(plan.lines[1]));

  struct {
    int32_t state, eight;
    uint8_t revision;
    const char* line;  // NULL: none yet
  } const revisions[] = {
      {EC_REVISION_WANTED, 0, 0, NULL},
      {EC_REVISION_UNWANTED, 0, 0, NULL},
      {EC_REVISION_READ, 1, 3, "EC 版本 (0xEF): 0x03, 8 个温度感应器"},
      {EC_REVISION_READ, 0, 0, "EC 版本 (0xEF): 0x00, 12 个温度感应器"},
      {EC_REVISION_FAILED, 0, 0, "EC 版本 (0xEF): 无法读取, 按 12 个温度感应器"},
  };
  for (const auto& r : revisions) {
    EcMachine ec = {1, 0, 0, r.eight, r.state, r.revision};
    char line[MACHINE_LINE_SIZE] = "";
    EXPECT_EQ(r.line != NULL, FormatRevisionLine(line, sizeof line, ec));
    if (r.line) {
      EXPECT_EQ(r.line, std::string(line));
    }
  }
}

EcSnapshot Reading(int fan, int cpu) {
  EcSnapshot s;
  memset(&s, 0, sizeof s);
  s.fan_control = (uint8_t)fan;
  for (int i = 0; i < SENSOR_COUNT; i++) {
    s.sensor_register[i] = sensor_map[i].reg;
    s.sensor_label[i] = sensor_map[i].label;
    s.sensor_temp[i] = i == 0 ? cpu : 30;
  }
  return s;
}

// The first reading's 0x07 on a family that shows it at boot is the
// firmware's: smart mode commands what the temperature calls for at once,
// even 7; BIOS mode leaves it; manual mode writes the level it holds.
TEST(Decide, TheStartQuirksSevenCountsAsTheFirmwares) {
  Settings settings;
  SetDefaultSettings(settings);
  settings.active = 1;
  struct {
    FanMode mode;
    int fan, cpu, quirk;
    const char* manual;
    const char* command;  // NULL: none
    int level, holds_fan;
  } const cases[] = {
      {ModeSmart, 0x07, 66, 1, "", "智能", 7, 0},
      {ModeSmart, 0x07, 66, 0, "", NULL, 0, 1},
      {ModeSmart, 0x07, 57, 1, "", "智能", 3, 0},
      {ModeSmart, 0x07, 57, 0, "", "智能", 5, 1},
      {ModeSmart, 0x03, 57, 1, "", NULL, 0, 1},
      {ModeBios, 0x07, 57, 1, "", NULL, 0, 0},
      {ModeBios, 0x07, 57, 0, "", "模式切换", 0x80, 1},
      {ModeManual, 0x07, 57, 1, "7", "Manual", 7, 0},
      {ModeManual, 0x07, 57, 0, "7", NULL, 0, 1},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const auto& c = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    FanMode previous = ModeSmart;  // the quirk needs no start in BIOS mode
    OverheatState overheat;
    memset(&overheat, 0, sizeof overheat);
    int32_t refused = -1;
    DecisionCarry carry = {previous, overheat, refused};
    EcSnapshot reading = Reading(c.fan, c.cpu);
    DecisionInput in = {&reading, c.mode, c.manual, 0, c.quirk};
    Decision d;
    Decide(settings, in, carry, d);
    EXPECT_EQ(c.command != NULL, d.command != 0);
    if (c.command && d.command) {
      EXPECT_STREQ(c.command, d.command_text);
      EXPECT_EQ(c.level, d.level);
    }
    EXPECT_EQ(c.holds_fan, d.holds_fan);
  }
}

// Eight sensors: the bytes above them (a newer EC's 0xC0.. hold anything)
// are neither listed nor the highest; two fans: both speeds shown and logged.
TEST(SampleTexts, EightSensorsAndTwoFans) {
  EcSnapshot r = Reading(0x03, 55);
  r.eight_sensors = 1;
  for (int i = 8; i < SENSOR_COUNT; i++) r.sensor_temp[i] = 0x7F;
  r.sensor_temp[5] = r.sensor_temp[7] = 0x80;
  r.fan_rpm_low = 0xB0, r.fan_rpm_high = 0x04;  // 1200
  r.two_speeds = TWO_FANS;
  r.fan2_control = 0x03;
  r.fan2_rpm_low = 0x14, r.fan2_rpm_high = 0x05;  // 1300
  EXPECT_EQ(8, SensorCount(r));
  EXPECT_EQ(55, HighestTemperature(r, ""));
  SampleTexts t;
  BuildSampleTexts(r, 55, 1, t);
  EXPECT_EQ("1200 RPM / 1300 RPM", std::string(t.fan_speed));
  EXPECT_EQ("风扇: 0x03 / 最高: 55℃ (55 30 30 30 30 无 30 无) / 风扇2: 0x03, 1300 RPM",
            std::string(t.status_line));
  EXPECT_EQ(std::string::npos, std::string(t.temperatures).find("BUS"));
  EXPECT_NE(std::string::npos, std::string(t.temperatures).find("BAT 30℃ (0x7e)"));

  r.two_speeds = SECOND_TACH;
  r.fan2_rpm_low = r.fan2_rpm_high = 0;
  BuildSampleTexts(r, 55, 1, t);
  EXPECT_EQ("1200 RPM / 关闭", std::string(t.fan_speed));
  EXPECT_EQ("风扇: 0x03 / 最高: 55℃ (55 30 30 30 30 无 30 无) / 风扇2: 0 RPM",
            std::string(t.status_line));

  // The same bytes on the T43's twelve: as ever.
  r.eight_sensors = 0;
  r.two_speeds = 0;
  EXPECT_EQ(127, HighestTemperature(r, ""));
  BuildSampleTexts(r, 127, 1, t);
  EXPECT_EQ("1200 RPM", std::string(t.fan_speed));
}

}  // namespace
