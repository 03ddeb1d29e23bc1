#include "core/sampletext.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace {

EcSnapshot Sample(uint8_t fan, uint8_t temp_all) {
  EcSnapshot s;
  memset(&s, 0, sizeof s);
  s.fan_control = fan;
  for (int i = 0; i < SENSOR_COUNT; i++) {
    s.sensor_temp[i] = temp_all;
    s.sensor_register[i] = sensor_map[i].reg;
    s.sensor_label[i] = sensor_map[i].label;
  }
  return s;
}

TEST(SampleTexts, DegreeSignIsCodePage936) {
  EcSnapshot s = Sample(0x03, EC_TEMP_ABSENT);
  SampleTexts t;
  BuildSampleTexts(s, 58, 1, t);
  EXPECT_STREQ("\x35\x38\xA1\xE6", t.max_temp);
}

TEST(SampleTexts, SmartLevelExample) {
  EcSnapshot s = Sample(0x03, EC_TEMP_ABSENT);
  s.sensor_temp[0] = 58;
  s.sensor_temp[4] = 41;
  s.fan_rpm_low = 0x10;
  s.fan_rpm_high = 0x0E;
  SampleTexts t;
  BuildSampleTexts(s, HighestTemperature(s, ""), 1, t);
  EXPECT_STREQ("0x03 (风扇级别 3, 非 Bios)", t.fan_state);
  EXPECT_STREQ("58℃ Fan 3 (智能)", t.short_text);
  EXPECT_STREQ("3600 RPM", t.fan_speed);
  EXPECT_STREQ("58℃", t.max_temp);
  EXPECT_STREQ("CPU 58℃ (0x78)\r\nBAT 41℃ (0x7c)\r\n", t.temperatures);
  EXPECT_STREQ("风扇: 0x03 / 最高: 58℃ (58 无 无 无 41 无 无 无 无 无 无 无)", t.status_line);

  BuildSampleTexts(s, 58, 0, t);
  EXPECT_STREQ("58℃ Fan 3 (固定)", t.short_text);
}

TEST(SampleTexts, BiosControl) {
  EcSnapshot s = Sample(0x80, EC_TEMP_ABSENT);
  s.sensor_temp[0] = 58;
  SampleTexts t;
  BuildSampleTexts(s, 58, 1, t);
  EXPECT_STREQ("0x80 (BIOS 控制)", t.fan_state);
  EXPECT_STREQ("58℃ 默认风扇", t.short_text);
  EXPECT_STREQ("关闭", t.fan_speed);
}

// Bits 0 to 5 are the level; with bit 6 set the EC runs the fan at full
// speed, which no level number may pretend otherwise.
TEST(SampleTexts, FullSpeedBitShownAsFullSpeedElseBits0To5AreTheLevel) {
  const struct {
    int byte;
    const char* fan_state;
    const char* short_text;
  } cases[] = {
      {0x00, "0x00 (风扇级别 0, 非 Bios)", "50℃ Fan 0 (固定)"},
      {0x10, "0x10 (风扇级别 16, 非 Bios)", "50℃ Fan 16 (固定)"},
      {0x3F, "0x3f (风扇级别 63, 非 Bios)", "50℃ Fan 63 (固定)"},
      {0x40, "0x40 (风扇级别 全速, 非 Bios)", "50℃ Fan 全速 (固定)"},
      {0x47, "0x47 (风扇级别 全速, 非 Bios)", "50℃ Fan 全速 (固定)"},
      {0x7F, "0x7f (风扇级别 全速, 非 Bios)", "50℃ Fan 全速 (固定)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byte);
    SampleTexts t;
    BuildSampleTexts(Sample((uint8_t)c.byte, 50), 50, 0, t);
    EXPECT_STREQ(c.fan_state, t.fan_state);
    EXPECT_STREQ(c.short_text, t.short_text);
    // The log's status line keeps the byte as it is.
    char head[32];
    snprintf(head, sizeof head, "风扇: 0x%02x / ", (unsigned)c.byte);
    EXPECT_EQ(0, strncmp(t.status_line, head, strlen(head))) << t.status_line;
  }
}

TEST(SampleTexts, SpeedFFFFIsOff) {
  EcSnapshot s = Sample(0x03, 50);
  s.fan_rpm_low = 0xFF;
  s.fan_rpm_high = 0xFF;
  SampleTexts t;
  BuildSampleTexts(s, 50, 0, t);
  EXPECT_STREQ("关闭", t.fan_speed);
  s.fan_rpm_low = 0xFE;
  BuildSampleTexts(s, 50, 0, t);
  EXPECT_STREQ("65534 RPM", t.fan_speed);
}

TEST(SampleTexts, AllAbsent) {
  EcSnapshot s = Sample(0x00, EC_TEMP_ABSENT);
  EXPECT_EQ(0, HighestTemperature(s, ""));
  SampleTexts t;
  BuildSampleTexts(s, 0, 0, t);
  EXPECT_STREQ("0℃", t.max_temp);
  EXPECT_STREQ("", t.temperatures);
  EXPECT_STREQ("风扇: 0x00 / 最高: 0℃ (无 无 无 无 无 无 无 无 无 无 无 无)", t.status_line);
}

TEST(SampleTexts, AllPresentFitsEveryBuffer) {
  EcSnapshot s = Sample(0xFF, 127);
  SampleTexts t;
  BuildSampleTexts(s, 127, 1, t);
  std::string list = t.temperatures;
  EXPECT_EQ(12u * strlen("CPU 127℃ (0x78)\r\n"), list.size());
  EXPECT_EQ("XC3 127℃ (0xc3)\r\n", list.substr(list.size() - strlen("XC3 127℃ (0xc3)\r\n")));
  EXPECT_STREQ("风扇: 0xff / 最高: 127℃ (127 127 127 127 127 127 127 127 127 127 127 127)",
               t.status_line);
}

TEST(SampleTexts, IgnoredSensorsStayListedButLeaveTheMaximum) {
  EcSnapshot s = Sample(0x03, EC_TEMP_ABSENT);
  s.sensor_temp[0] = 50;  // CPU
  s.sensor_temp[4] = 70;  // BAT
  s.sensor_temp[6] = 65;  // BAT
  int highest = HighestTemperature(s, "BAT");
  EXPECT_EQ(50, highest);
  SampleTexts t;
  BuildSampleTexts(s, highest, 1, t);
  EXPECT_STREQ("CPU 50℃ (0x78)\r\nBAT 70℃ (0x7c)\r\nBAT 65℃ (0x7e)\r\n", t.temperatures);
  EXPECT_STREQ("风扇: 0x03 / 最高: 50℃ (50 无 无 无 70 无 65 无 无 无 无 无)", t.status_line);
  EXPECT_EQ(0, HighestTemperature(s, "CPU,BAT"));
}

TEST(SensorIgnored, Matching) {
  struct Case {
    const char* setting;
    const char* label;
    int ignored;
  } cases[] = {
      {"", "CPU", 0},        {"CPU", "CPU", 1},    {"BAT,GPU", "GPU", 1}, {"BAT,GPU", "BAT", 1},
      {"BAT|GPU", "GPU", 1}, {"cpu", "CPU", 0},    {"CPU;GPU", "GPU", 0}, {"CPU;GPU", "CPU", 0},
      {"CPUX", "CPU", 0},    {"XCPU", "CPU", 0},   {",CPU,", "CPU", 1},   {"C,PU", "CPU", 0},
      {"X7D,X7F", "X7F", 1}, {"X7D,X7F", "X7", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.ignored, SensorIgnored(c.setting, c.label)) << c.setting << " / " << c.label;
}

TEST(SensorIgnored, LongSettingNamesOnlyWholeLabels) {
  // A long list whose last name would be cut by a short pattern buffer.
  std::string setting;
  while (setting.size() < 122) setting += "AAA,";
  setting += "CPUX,GPU";
  char buffer[256];
  snprintf(buffer, sizeof buffer, "%s", setting.c_str());
  EXPECT_EQ(0, SensorIgnored(buffer, "CPU"));
  EXPECT_EQ(1, SensorIgnored(buffer, "GPU"));

  // A full 255-character setting and one with no NUL in its 256 bytes.
  std::string full(251, 'Z');
  full = "Z," + full.substr(0, 249) + ",PCI";
  ASSERT_EQ(255u, full.size());
  snprintf(buffer, sizeof buffer, "%s", full.c_str());
  EXPECT_EQ(1, SensorIgnored(buffer, "PCI"));
  memset(buffer, 'Z', sizeof buffer);
  memcpy(buffer + 252, ",PCI", 4);
  EXPECT_EQ(0, SensorIgnored(buffer, "PCI"));
}

TEST(ParseManualLevel, Texts) {
  struct Case {
    const char* text;
    int valid;
    int value;
  } cases[] = {
      {"7abc", 1, 7},
      {"007", 1, 7},
      {"0", 1, 0},
      {"255", 1, 255},
      {"256", 1, 256},
      {"720", 1, 720},
      {"2147483647", 1, 2147483647},
      {"-1", 0, 0},
      {" 7", 0, 0},
      {"", 0, 0},
      {"+7", 0, 0},
      {"a7", 0, 0},
      {"99999999999", 1, 2147483647},
      {"4294967303", 1, 2147483647},
      {"000000000000255", 1, 255},
  };
  for (const Case& c : cases) {
    int value = -99;
    EXPECT_EQ(c.valid, ParseManualLevel(c.text, &value)) << c.text;
    if (c.valid) {
      EXPECT_EQ(c.value, value) << c.text;
    }
  }
}

TEST(SampleTexts, TheOverrideEndsTheShortTextAndTheStatusLine) {
  EcSnapshot s = Sample(0x07, EC_TEMP_ABSENT);
  s.sensor_temp[0] = 91;
  SampleTexts t;
  BuildSampleTexts(s, 91, 0, t);
  MarkOverheat(t);
  EXPECT_STREQ("91℃ Fan 7 (固定) 过热", t.short_text);
  EXPECT_STREQ("风扇: 0x07 / 最高: 91℃ (91 无 无 无 无 无 无 无 无 无 无 无) 过热保护",
               t.status_line);
  EXPECT_STREQ("0x07 (风扇级别 7, 非 Bios)", t.fan_state);

  s.fan_control = 0x80;  // the reading that engages it may still find the firmware
  BuildSampleTexts(s, 91, 1, t);
  MarkOverheat(t);
  EXPECT_STREQ("91℃ 默认风扇 过热", t.short_text);

  // Full texts stay ended and whole.
  memset(t.short_text, 'x', sizeof t.short_text - 3);  // room for the blank, not for 过
  t.short_text[sizeof t.short_text - 3] = '\0';
  memset(t.status_line, 'x', sizeof t.status_line - 1);
  t.status_line[sizeof t.status_line - 1] = '\0';
  MarkOverheat(t);
  EXPECT_EQ(sizeof t.short_text - 2, strlen(t.short_text));  // no half character
  EXPECT_EQ(sizeof t.status_line - 1, strlen(t.status_line));
}

TEST(FormatManualRefusal, NamesTheValueAndTheLevels) {
  char message[256];
  FormatManualRefusal(message, sizeof message, 200);
  EXPECT_STREQ("Manual: 200 不是风扇级别 (0-7, 64), 未写入", message);
}

}  // namespace
