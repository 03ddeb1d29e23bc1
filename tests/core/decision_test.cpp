// The decision per reading, without a window: a sequence of readings through
// one carried state, each row what the dialog is then told to do.
#include "core/decision.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "settings/settingskeys.h"
#include "ui/balloonpacer.h"

namespace {

struct Row {
  FanMode mode;
  int fan;
  int cpu;             // the CPU sensor; the others read 30
  const char* manual;  // the manual field
  // What is decided:
  const char* command;  // NULL: none
  int level;
  int alarm_and_safety;
  const char* line;  // the one logged line with its balloon, or NULL
  int refused;       // a manual value newly refused
  int holds_fan;
};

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

void RunReadings(const Settings& settings, const Row* rows, size_t count) {
  FanMode previous = ModeBios;
  OverheatState overheat;
  memset(&overheat, 0, sizeof overheat);
  int32_t refused = -1;
  DecisionCarry carry = {previous, overheat, refused};
  for (size_t i = 0; i < count; i++) {
    const Row& r = rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i);
    EcSnapshot reading = Reading(r.fan, r.cpu);
    DecisionInput in = {&reading, r.mode, r.manual, 0};
    Decision d;
    Decide(settings, in, carry, d);
    EXPECT_EQ(r.cpu, d.max_temp);
    EXPECT_EQ(r.command != NULL, d.command != 0);
    if (r.command && d.command) {
      EXPECT_STREQ(r.command, d.command_text);
      EXPECT_EQ(r.level, d.level);
      EXPECT_EQ(r.alarm_and_safety, d.overheat_alarm);
      EXPECT_EQ(r.alarm_and_safety || std::string(r.command) == "过热保护", d.safety != 0);
    }
    EXPECT_EQ(r.line ? 1 : 0, d.line_count);
    if (r.line && d.line_count) {
      EXPECT_EQ(std::string(r.line), d.lines[0]);
    }
    EXPECT_EQ(r.refused, d.refuse_manual);
    EXPECT_EQ(r.holds_fan, d.holds_fan);
    EXPECT_EQ(r.mode, previous);  // carried to the next reading
  }
}

TEST(Decide, ReadingsThroughTheModesTheOverrideAndTheManualField) {
  Settings settings;
  SetDefaultSettings(settings);
  settings.active = 1;
  const Row rows[] = {
      // Smart takes over the firmware's fan, then follows the table.
      {ModeSmart, 0x80, 52, "", "智能", 0, 0, NULL, 0, 0},
      {ModeSmart, 0x00, 56, "", "智能", 3, 0, NULL, 0, 1},
      // Found at the level the table wants: nothing to write, still held.
      {ModeSmart, 0x03, 57, "", NULL, 0, 0, NULL, 0, 1},
      // The critical temperature: level 7, the alarm, a safety write.
      {ModeSmart, 0x03, 85, "", "过热保护", 7, 1, NULL, 0, 1},
      {ModeSmart, 0x07, 90, "", NULL, 0, 0, NULL, 0, 1},
      {ModeSmart, 0x07, 70, "", NULL, 0, 0, NULL, 0, 1},
      {ModeSmart, 0x07, 70, "", "智能", 0x80, 0, "过热保护结束: 最高温度连续 2 次低于 75℃", 0, 1},
      // Manual: a value that is no level is refused once, a level is written.
      {ModeManual, 0x80, 40, "9", NULL, 0, 0, NULL, 1, 0},
      {ModeManual, 0x80, 40, "9", NULL, 0, 0, NULL, 0, 0},
      {ModeManual, 0x80, 40, "x", NULL, 0, 0, NULL, 0, 0},
      {ModeManual, 0x80, 40, "9", NULL, 0, 0, NULL, 1, 0},
      {ModeManual, 0x80, 40, "2", "Manual", 2, 0, NULL, 0, 0},
      {ModeManual, 0x02, 40, "2", NULL, 0, 0, NULL, 0, 1},
      // BIOS mode hands a level back.
      {ModeBios, 0x02, 40, "", "模式切换", 0x80, 0, NULL, 0, 1},
      {ModeBios, 0x80, 40, "", NULL, 0, 0, NULL, 0, 0},
  };
  RunReadings(settings, rows, sizeof rows / sizeof rows[0]);
}

TEST(Decide, WatchOnlyWarnsAtTheCriticalTemperatureAndNeverHoldsTheFan) {
  Settings settings;
  SetDefaultSettings(settings);
  const Row rows[] = {
      {ModeManual, 0x03, 84, "3", NULL, 0, 0, NULL, 0, 0},
      {ModeManual, 0x03, 86, "3", NULL, 0, 0,
       "警告: 最高温度 86℃ 已达临界温度 85℃ (被动模式, 风扇未改变)", 0, 0},
      {ModeManual, 0x03, 90, "3", NULL, 0, 0, NULL, 0, 0},
  };
  RunReadings(settings, rows, sizeof rows / sizeof rows[0]);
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
