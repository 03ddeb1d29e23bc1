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
    Finish();
  }
};

TEST_F(ProcessSampleTest, ShowsEveryTextOnEveryCall) {
  const int controls[] = {IDC_FAN_STATE, IDC_FAN_SPEED, IDC_MAX_TEMP, IDC_TEMPERATURES, IDC_STATUS};
  for (int id : controls) SetDlgItemTextA(dialog.window, id, "stale");
  dialog.state.fan_rpm_low = 0x10;
  dialog.state.fan_rpm_high = 0x0E;
  dialog.state.sensor_temp[3] = 61;  // GPU, ignored
  snprintf(dialog.settings.ignore_sensors, sizeof dialog.settings.ignore_sensors, "%s", "PCI|GPU");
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

// A text the control already shows is not set again; those that changed
// are set in the order every text is shown.
TEST_F(ProcessSampleTest, SetsOnlyTheTextsThatChangedInOrder) {
  const std::vector<int> all = {IDC_FAN_STATE, IDC_FAN_SPEED, IDC_MAX_TEMP, IDC_TEMPERATURES,
                                IDC_STATUS};
  for (int id : all) SetDlgItemTextA(dialog.window, id, "stale");
  TextSetWatch watch(dialog.window, all);
  struct Step {
    const char* what;
    uint8_t fan, rpm_low, cpu;
    std::vector<int> set;
  };
  const Step steps[] = {
      {"first sample", 0x03, 0x10, 50, all},
      {"the same sample", 0x03, 0x10, 50, {}},
      {"fan speed", 0x03, 0x20, 50, {IDC_FAN_SPEED}},
      {"fan byte", 0x04, 0x20, 50, {IDC_FAN_STATE, IDC_STATUS}},
      {"temperature", 0x04, 0x20, 51, {IDC_MAX_TEMP, IDC_TEMPERATURES, IDC_STATUS}},
      {"the same again", 0x04, 0x20, 51, {}},
      {"everything", 0x05, 0x30, 52, all},
  };
  for (const Step& step : steps) {
    dialog.state.fan_rpm_low = step.rpm_low;
    dialog.state.fan_rpm_high = 0x0E;
    Sample(ModeNone, step.fan, step.cpu);
    EXPECT_EQ(step.set, watch.Take()) << step.what;
  }
  EXPECT_EQ("0x05 (风扇级别 5, 非 Bios)", Text(IDC_FAN_STATE));
  EXPECT_EQ("3632 RPM", Text(IDC_FAN_SPEED));
  EXPECT_EQ("52℃", Text(IDC_MAX_TEMP));
  EXPECT_EQ("CPU 52℃ (0x78)\r\n", Text(IDC_TEMPERATURES));
  EXPECT_EQ("风扇: 0x05 / 最高: 52℃ (52 无 无 无 无 无 无 无 无 无 无 无)", Text(IDC_STATUS));
  EXPECT_STREQ("52℃ Fan 5 (固定)", dialog.short_status);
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
  snprintf(dialog.settings.ignore_sensors, sizeof dialog.settings.ignore_sensors, "%s", "CPU");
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
  snprintf(dialog.settings.ignore_sensors, sizeof dialog.settings.ignore_sensors, "%s",
           setting.c_str());
  dialog.state.sensor_temp[3] = 70;  // GPU
  dialog.previous_mode = ModeSmart;
  Sample(ModeNone, 0x00, 52);
  EXPECT_EQ(52, dialog.max_temp);

  memset(dialog.settings.ignore_sensors, 'Z',
         sizeof dialog.settings.ignore_sensors);  // no NUL at all
  dialog.ProcessSample();
  EXPECT_EQ(70, dialog.max_temp);
}

// The critical-temperature override, CriticalTemp 85 and CriticalHysteresis 10
// as by default.

const Texts kAnnounce = {"beep 440/50"};
const Texts kAnnounceAndAlarm = {"beep 440/50",  "beep 880/300", "sleep 200",
                                 "beep 880/300", "sleep 200",    "beep 880/300"};
const char kOverride[] = "过热保护: 设置风扇控制到 0x07, 结果: OK";
const char kEnded[] = "过热保护结束: 最高温度连续 2 次低于 75℃";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(ProcessSampleTest, ManualLevelZeroGivesWayToLevel7UntilTwoCoolReadings) {
  SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, "0");
  Sample(ModeManual, 0x00, 84);
  EXPECT_EQ(Texts{}, ec.transactions);
  EXPECT_STREQ("84℃ Fan 0 (固定)", dialog.short_status);

  Sample(ModeManual, 0x00, 85);
  EXPECT_EQ((Texts{"w2f=07", "r2f"}), ec.transactions);
  EXPECT_EQ(kAnnounceAndAlarm, ec.sounds);  // the command's beep, then the alarm once
  EXPECT_EQ(kOverride, LastLog());
  Texts log = LogTexts();
  ASSERT_GE(log.size(), 2u);
  EXPECT_TRUE(EndsWith(log[log.size() - 2], ") 过热保护")) << log[log.size() - 2];
  EXPECT_STREQ("85℃ Fan 0 (固定) 过热", dialog.short_status);
  EXPECT_TRUE(EndsWith(Text(IDC_STATUS), ") 过热保护")) << Text(IDC_STATUS);
  EXPECT_EQ(std::string(kOverride) + "   (",
            Text(IDC_LAST_COMMAND).substr(0, strlen(kOverride) + 4));
  EXPECT_EQ(1, TakeReads());

  // Held, whatever the field says, at and below the critical temperature.
  for (int t : {90, 80, 74, 75, 74}) {
    SCOPED_TRACE(t);
    Sample(ModeManual, 0x07, (uint8_t)t);
    EXPECT_EQ(Texts{}, ec.transactions);
    EXPECT_EQ(Texts{}, ec.sounds);
    EXPECT_TRUE(EndsWith(dialog.short_status, "Fan 7 (固定) 过热")) << dialog.short_status;
  }

  // The second reading below 75 in a row ends it; the field's 0 at once.
  size_t before = LogTexts().size();
  Sample(ModeManual, 0x07, 70);
  EXPECT_EQ((Texts{"w2f=00", "r2f"}), ec.transactions);
  EXPECT_STREQ("70℃ Fan 7 (固定)", dialog.short_status);
  log = LogTexts();
  EXPECT_EQ((Texts{kEnded, dialog.status_line, "Manual: 设置风扇控制到 0x00, 结果: OK"}),
            Texts(log.begin() + before, log.end()));
  Sample(ModeManual, 0x00, 70);
  EXPECT_EQ(Texts{}, ec.transactions);
  EXPECT_EQ(1, CountOf(Text(IDC_LOG), kEnded));
  EXPECT_EQ(1, CountOf(Text(IDC_LOG), kOverride));
}

TEST_F(ProcessSampleTest, SmartModeIsHeldAtLevel7NotHandedToTheFirmware) {
  dialog.previous_mode = ModeSmart;
  Sample(ModeSmart, 0x80, 90);  // the table's 0x80 from 70 on
  EXPECT_EQ((Texts{"w2f=07", "r2f"}), ec.transactions);
  EXPECT_STREQ("90℃ 默认风扇 过热", dialog.short_status);
  Sample(ModeSmart, 0x07, 90);
  EXPECT_EQ(Texts{}, ec.transactions);
  EXPECT_STREQ("90℃ Fan 7 (智能) 过热", dialog.short_status);
  // The EC lost the level: commanded again, without a second alarm.
  Sample(ModeSmart, 0x03, 88);
  EXPECT_EQ((Texts{"w2f=07", "r2f"}), ec.transactions);
  EXPECT_EQ(kAnnounce, ec.sounds);
  // Ended, the table decides again as usual: 7 rises to 0x80 at 72.
  Sample(ModeSmart, 0x07, 72);
  Sample(ModeSmart, 0x07, 72);
  EXPECT_EQ((Texts{"w2f=80", "r2f"}), ec.transactions);
  EXPECT_EQ("智能: 设置风扇控制到 0x80, 结果: OK", LastLog());
}

TEST_F(ProcessSampleTest, AnEngagingCommandTheEcRefusesSoundsOneAlarm) {
  ec.refuse_fan_write = true;
  SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, "0");
  Sample(ModeManual, 0x00, 95);
  EXPECT_EQ((Texts{"w2f=07", "r2f"}), ec.transactions);
  EXPECT_EQ(kAnnounceAndAlarm, ec.sounds);
  EXPECT_EQ("过热保护: 设置风扇控制到 0x07, 结果: 无法设定风扇状态!!!!", LastLog());
}

// The override's level 7 is written first and announced after, so no beep
// delays it.
TEST_F(ProcessSampleTest, TheOverrideIsWrittenBeforeItIsAnnounced) {
  SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, "0");
  Sample(ModeManual, 0x00, 85);
  EXPECT_EQ((Texts{"w2f=07", "r2f"}), ec.transactions);
  EXPECT_EQ(kAnnounceAndAlarm, ec.sounds);
  EXPECT_EQ(std::vector<size_t>(kAnnounceAndAlarm.size(), 2), ec.sound_at);
}

TEST_F(ProcessSampleTest, BiosModeIsLeftAlonePassiveOperationWarnsOncePerCrossing) {
  Sample(ModeBios, 0x80, 100);
  EXPECT_EQ(0, ec.PortCalls());
  EXPECT_STREQ("100℃ 默认风扇", dialog.short_status);

  dialog.settings.active = 0;
  const char warning[] = "警告: 最高温度 90℃ 已达临界温度 85℃ (被动模式, 风扇未改变)";
  SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, "0");
  Sample(ModeManual, 0x00, 90);
  EXPECT_EQ(warning, LastLog());
  EXPECT_STREQ("90℃ Fan 0 (固定)", dialog.short_status);
  for (int t : {95, 74, 74, 90}) Sample(ModeManual, 0x00, (uint8_t)t);
  EXPECT_EQ(0, ec.PortCalls());
  EXPECT_EQ(Texts{}, ec.sounds);
  EXPECT_EQ(2, CountOf(Text(IDC_LOG), "警告: 最高温度"));
  EXPECT_EQ(0, CountOf(Text(IDC_LOG), "过热保护"));
  EXPECT_EQ(0, TakeReads());
}

TEST_F(ProcessSampleTest, TheExitCommandStillHandsBackDuringTheOverride) {
  SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, "0");
  Sample(ModeManual, 0x00, 90);
  ASSERT_EQ(kOverride, LastLog());
  ec.Forget();
  dialog.HandleMessage(dialog.window, WM_COMMAND, IDM_EXIT, 0);
  Finish();
  EXPECT_EQ((Texts{"w2f=80", "r2f"}), ec.transactions);
  EXPECT_EQ(1, dialog.fan_locked);
  EXPECT_EQ(1, TakeMessages(dialog.window, WMU_QUIT));
  Sample(ModeManual, 0x80, 95);  // a reading that still ends before the loop does
  EXPECT_EQ(0, ec.PortCalls());
}

TEST_F(ProcessSampleTest, TheReadErrorLimitStillHandsBackDuringTheOverride) {
  SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, "0");
  Sample(ModeManual, 0x00, 90);
  ASSERT_EQ(kOverride, LastLog());
  ec.Forget();
  for (int i = 0; i <= dialog.settings.max_read_errors; i++)
    dialog.HandleMessage(dialog.window, WMU_READ_DONE, 0, 0);
  Finish();
  EXPECT_EQ((Texts{"w2f=80", "r2f"}), ec.transactions);
  std::vector<std::string> logged = LogTexts();
  ASSERT_GE(logged.size(), 2u);
  EXPECT_EQ("Max. Errors: 设置风扇控制到 0x80, 结果: OK", logged[logged.size() - 2]);
  EXPECT_EQ("Max. Errors: the fan stays with the BIOS until a reading succeeds", logged.back());
  // Readings come back, still hot: BIOS mode, so the firmware keeps it.
  ec.Forget();
  dialog.state.fan_control = 0x80;
  ec.regs[0x2F] = 0x80;
  dialog.ProcessSample();
  EXPECT_EQ(0, ec.PortCalls());
  EXPECT_EQ(ModeBios, dialog.mode);
}

// With an interval shorter than the cycle every reading is due: one without
// a command is logged on its own, one with a command once, by the command.
// Off, or at the default just after the start, nothing is added.
TEST_F(ProcessSampleTest, AReadingWithoutACommandIsLoggedWhenItsIntervalIsDue) {
  const struct {
    int32_t interval;
    int mode;
    uint8_t fan, cpu;
    Texts logged;
  } steps[] = {
      {1, ModeSmart, 0x03, 58, {"风扇: 0x03 / 最高: 58℃ (58 无 无 无 无 无 无 无 无 无 无 无)"}},
      {1, ModeBios, 0x80, 40, {"风扇: 0x80 / 最高: 40℃ (40 无 无 无 无 无 无 无 无 无 无 无)"}},
      {1,
       ModeSmart,
       0x03,
       66,
       {"风扇: 0x03 / 最高: 66℃ (66 无 无 无 无 无 无 无 无 无 无 无)",
        "智能: 设置风扇控制到 0x07, 结果: OK"}},
      {0, ModeSmart, 0x07, 66, {}},
      {60, ModeSmart, 0x07, 67, {}},
  };
  dialog.settings.active = 1;
  dialog.settings.beep_freq = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.cpu);
    dialog.settings.log_readings = step.interval;
    size_t before = LogTexts().size();
    Sample(step.mode, step.fan, step.cpu);
    Texts texts = LogTexts();
    EXPECT_EQ(step.logged, Texts(texts.begin() + before, texts.end()));
  }
}

TEST_F(ProcessSampleTest, ManualValuesThatAreNoLevelAreRefusedOnce) {
  const std::string refused200 = "Manual: 200 不是风扇级别 (0-7, 64), 未写入";
  SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, "200");
  Sample(ModeManual, 0x03, 50);
  EXPECT_EQ(0, ec.PortCalls());
  EXPECT_EQ(refused200, LastLog());
  EXPECT_EQ(refused200 + "   (", Text(IDC_LAST_COMMAND).substr(0, refused200.size() + 4));
  EXPECT_EQ(0, TakeReads());
  // Not once per cycle.
  SetDlgItemTextA(dialog.window, IDC_LAST_COMMAND, "earlier");
  Sample(ModeManual, 0x03, 50);
  EXPECT_EQ("earlier", Text(IDC_LAST_COMMAND));

  struct Step {
    const char* typed;
    const char* write;  // "" for none
  } const steps[] = {
      {"64", "w2f=40"}, {"8", ""},  {"8", ""},   {"7abc", "w2f=07"}, {"8", ""},
      {"255", ""},      {"65", ""}, {"256", ""}, {"720", ""},        {"200", ""},
  };
  for (const Step& s : steps) {
    SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, s.typed);
    Sample(ModeManual, 0x03, 50);
    Texts expected;
    if (s.write[0]) expected = {s.write, "r2f"};
    EXPECT_EQ(expected, ec.transactions) << s.typed;
  }
  // A mode change in between shows it again.
  Sample(ModeSmart, 0x03, 58);
  Sample(ModeManual, 0x03, 50);
  std::string log = Text(IDC_LOG);
  EXPECT_EQ(3, CountOf(log, refused200));
  EXPECT_EQ(2, CountOf(log, "Manual: 8 不是风扇级别"));
  EXPECT_EQ(1, CountOf(log, "Manual: 255 不是风扇级别"));
  EXPECT_EQ(1, CountOf(log, "Manual: 65 不是风扇级别"));
  // Past 255 as well, as typed.
  EXPECT_EQ(1, CountOf(log, "Manual: 256 不是风扇级别 (0-7, 64), 未写入"));
  EXPECT_EQ(1, CountOf(log, "Manual: 720 不是风扇级别 (0-7, 64), 未写入"));
}

TEST_F(ProcessSampleTest, SmartModeTakesOverAFanByteThatIsNoLevel) {
  dialog.previous_mode = ModeSmart;
  const struct {
    uint8_t fan, temp;
    const char* write;
  } cases[] = {{0x10, 66, "w2f=07"}, {0x08, 57, "w2f=03"}, {0x41, 40, "w2f=00"}};
  for (const auto& c : cases) {
    Sample(ModeSmart, c.fan, c.temp);
    EXPECT_EQ((Texts{c.write, "r2f"}), ec.transactions) << (int)c.fan;
  }
  Sample(ModeSmart, 0x10, 66);
  EXPECT_EQ("0x10 (风扇级别 16, 非 Bios)", Text(IDC_FAN_STATE));  // the byte as it is
}

}  // namespace
