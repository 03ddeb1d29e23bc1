#include <string.h>

#include <string>
#include <vector>

#include "tests/core/dialog_fixture.h"

namespace {

using Texts = std::vector<std::string>;

class ProcessSampleTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    memset(&dialog.state, 0, sizeof dialog.state);
    for (int i = 0; i < SENSOR_COUNT; i++) {
      dialog.state.sensor_temp[i] = EC_TEMP_ABSENT;
      dialog.state.sensor_register[i] = sensor_map[i].reg;
      dialog.state.sensor_label[i] = sensor_map[i].label;
    }
  }

  // One sample with fan byte `fan`, the EC holding the same byte.
  void Sample(int mode, uint8_t fan, uint8_t cpu) {
    dialog.state.fan_control = fan;
    dialog.state.sensor_temp[0] = cpu;
    ec.regs[0x2F] = fan;
    dialog.ModeToRadios(mode);
    ec.Forget();
    dialog.ProcessSample();
  }
};

TEST_F(ProcessSampleTest, ShowsEveryTextOnEveryCall) {
  const int controls[] = {IDC_FAN_STATE, IDC_FAN_SPEED, IDC_MAX_TEMP, IDC_TEMPERATURES, IDC_STATUS};
  for (int id : controls) SetDlgItemTextA(dialog.window, id, "stale");
  dialog.state.fan_rpm_low = 0x10;
  dialog.state.fan_rpm_high = 0x0E;
  dialog.state.sensor_temp[3] = 61;  // GPU, ignored
  snprintf(dialog.ignore_sensors, sizeof dialog.ignore_sensors, "%s", "PCI|GPU");
  Sample(ModeSmart, 0x03, 58);

  EXPECT_EQ(58, dialog.max_temp);
  EXPECT_EQ("0x03 (风扇级别 3, 非 Bios)", Text(IDC_FAN_STATE));
  EXPECT_STREQ("58℃ Fan 3 (智能)", dialog.short_status);
  EXPECT_EQ("3600 RPM", Text(IDC_FAN_SPEED));
  EXPECT_EQ("58℃", Text(IDC_MAX_TEMP));
  EXPECT_EQ("CPU 58℃ (0x78)\r\nGPU 61℃ (0x7b)\r\n", Text(IDC_TEMPERATURES));
  const char status[] = "风扇: 0x03 / 最高: 58℃ (58 无 无 61 无 无 无 无 无 无 无 无)";
  EXPECT_STREQ(status, dialog.status_line);
  EXPECT_EQ(status, Text(IDC_STATUS));
  EXPECT_EQ(Texts{}, ec.transactions);  // 58 keeps level 3

  // The same sample again rewrites every control.
  for (int id : controls) SetDlgItemTextA(dialog.window, id, "stale");
  dialog.ProcessSample();
  for (int id : controls) EXPECT_NE("stale", Text(id)) << id;
}

TEST_F(ProcessSampleTest, BiosModeHandsBackUnlessExactly0x80) {
  Sample(ModeBios, 0x80, 50);
  EXPECT_EQ(Texts{}, ec.transactions);
  EXPECT_STREQ("50℃ 默认风扇", dialog.short_status);
  Sample(ModeBios, 0x81, 50);
  EXPECT_EQ((Texts{"w2f=80", "r2f"}), ec.transactions);
  EXPECT_EQ("模式切换: 设置风扇控制到 0x80, 结果: OK", LastLog());
  EXPECT_EQ(ModeBios, dialog.previous_mode);
  EXPECT_EQ(1, TakeReads());
}

TEST_F(ProcessSampleTest, SmartModeTakesOverThenKeepsItsHysteresis) {
  dialog.previous_mode = ModeBios;
  Sample(ModeSmart, 0x80, 57);
  EXPECT_EQ((Texts{"w2f=03", "r2f"}), ec.transactions);
  EXPECT_EQ("智能: 设置风扇控制到 0x03, 结果: OK", LastLog());
  EXPECT_EQ(ModeSmart, dialog.previous_mode);

  // No longer a take-over: 0x80 at 57 now only falls to the first threshold
  // at or above 57.
  Sample(ModeSmart, 0x80, 57);
  EXPECT_EQ((Texts{"w2f=05", "r2f"}), ec.transactions);
  Sample(ModeSmart, 0x05, 56);
  EXPECT_EQ(Texts{}, ec.transactions);
}

TEST_F(ProcessSampleTest, SmartModeDecidesFromZeroWhenEverySensorIsIgnored) {
  snprintf(dialog.ignore_sensors, sizeof dialog.ignore_sensors, "%s", "CPU");
  dialog.previous_mode = ModeSmart;
  Sample(ModeSmart, 0x05, 80);
  EXPECT_EQ(0, dialog.max_temp);
  EXPECT_EQ("0℃", Text(IDC_MAX_TEMP));
  EXPECT_EQ((Texts{"w2f=00", "r2f"}), ec.transactions);
}

TEST_F(ProcessSampleTest, ManualTexts) {
  struct Case {
    const char* typed;
    const char* expected;  // the write, or "" for none
  } cases[] = {
      {"7abc", "w2f=07"}, {"007", "w2f=07"}, {"0", "w2f=00"},     {"256", ""}, {"-1", ""},
      {" 7", ""},         {"3", ""},         {"99999999999", ""}, {"", ""},
  };
  for (const Case& c : cases) {
    SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, c.typed);
    Sample(ModeManual, 0x03, 50);
    Texts expected;
    if (c.expected[0]) expected = {c.expected, "r2f"};
    EXPECT_EQ(expected, ec.transactions) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(ModeManual, dialog.previous_mode);
  }
  EXPECT_STREQ("50℃ Fan 3 (固定)", dialog.short_status);
}

TEST_F(ProcessSampleTest, NoModeSelectedShowsButDoesNothing) {
  dialog.previous_mode = ModeSmart;
  SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, "5");
  Sample(ModeNone, 0x81, 75);
  EXPECT_EQ(0, ec.PortCalls());
  EXPECT_EQ(ModeNone, dialog.previous_mode);
  EXPECT_EQ("0x81 (BIOS 控制)", Text(IDC_FAN_STATE));
  EXPECT_EQ(0, TakeReads());
}

TEST_F(ProcessSampleTest, LongIgnoreSettingIgnoresOnlyTheNamedSensors) {
  // Past the first 125 characters: GPU is named there, CPU only as a prefix.
  std::string setting;
  while (setting.size() < 140) setting += "ZZZ,";
  setting += "CPUX,GPU";
  snprintf(dialog.ignore_sensors, sizeof dialog.ignore_sensors, "%s", setting.c_str());
  dialog.state.sensor_temp[3] = 70;  // GPU
  dialog.previous_mode = ModeSmart;
  Sample(ModeNone, 0x00, 52);
  EXPECT_EQ(52, dialog.max_temp);

  memset(dialog.ignore_sensors, 'Z', sizeof dialog.ignore_sensors);  // no NUL at all
  dialog.ProcessSample();
  EXPECT_EQ(70, dialog.max_temp);
}

}  // namespace
