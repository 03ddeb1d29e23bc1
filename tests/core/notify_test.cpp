// Balloons from the tray icon through the recorded shell: which events show
// one, with what texts, each kind at most once a minute, none when the
// setting is off or there is no tray icon.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "log/logtext.h"
#include "safetynet/runmarker.h"
#include "tests/core/dialog_fixture.h"
#include "tests/support/shell_recorder.h"
#include "ui/trayicon.h"

namespace {

class NotifyTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    app_instance = GetModuleHandleA(NULL);
    shell_recorder::Reset();
    shell_notify_icon = shell_recorder::Record;
  }
  void TearDown() override {
    shell_notify_icon = Shell_NotifyIconA;
    shell_recorder::Reset();
  }
  void AddTray(MainDialog& d) { d.tray = new TrayIcon(d.window, TRAY_ICON_ID, "Thinkpad Quorvel"); }

  // The balloons sent so far, as "title|text".
  static std::vector<std::string> Balloons() {
    std::vector<std::string> shown;
    for (const ShellCall& c : shell_recorder::calls) {
      if (c.message != NIM_MODIFY || !(c.flags & NIF_INFO)) continue;
      EXPECT_EQ(488u, c.size);
      shown.push_back(c.info_title + "|" + c.info);
    }
    return shown;
  }
};

TEST_F(NotifyTest, AFailedFanCommandShowsTheAlarmOncePerMinute) {
  AddTray(dialog);
  ec.refuse_fan_write = true;
  ec.regs[0x2F] = 0x80;
  EXPECT_EQ(0, Command("智能", 3, 0));
  EXPECT_EQ(0, Command("智能", 3, 0));  // within the minute: nothing more
  std::vector<std::string> expected = {
      "风扇命令失败|智能: 设置风扇控制到 0x03, 结果: 无法设定风扇状态!!!!"};
  EXPECT_EQ(expected, Balloons());
  EXPECT_EQ(1, CountOf(Text(IDC_LOG), "无法设定风扇状态!!!!"));
  EXPECT_EQ(NIIF_ERROR, (int)shell_recorder::calls.back().info_flags);

  // A command the EC took shows none.
  ec.refuse_fan_write = false;
  shell_recorder::calls.clear();
  EXPECT_EQ(1, Command("智能", 3, 0));
  EXPECT_TRUE(Balloons().empty());
}

// The hooks of the other events: each kind its own minute.
TEST_F(NotifyTest, EachKindItsOwnMinuteAndTheSettingSilencesAll) {
  AddTray(dialog);
  const struct {
    int kind;
    const char* title;
    DWORD icon;
  } kinds[] = {
      {BALLOON_FAN_ALARM, "风扇命令失败", NIIF_ERROR},
      {BALLOON_READ_ERRORS, "读取错误过多", NIIF_WARNING},
      {BALLOON_CRITICAL_START, "温度过高", NIIF_WARNING},
      {BALLOON_CRITICAL_END, "温度恢复正常", NIIF_INFO},
      {BALLOON_PREVIOUS_RUN, "上次运行未正常结束", NIIF_WARNING},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.title);
    shell_recorder::calls.clear();
    dialog.Notify(k.kind, "first");
    dialog.Notify(k.kind, "second");
    EXPECT_EQ(std::vector<std::string>{std::string(k.title) + "|first"}, Balloons());
    EXPECT_EQ(k.icon, shell_recorder::calls.back().info_flags);
  }
  shell_recorder::calls.clear();
  dialog.Notify(BALLOON_KINDS, "no such kind");
  EXPECT_TRUE(shell_recorder::calls.empty());

  MainDialog off;
  off.window = dialog.window;
  AddTray(off);
  off.settings.balloons = 0;
  shell_recorder::calls.clear();
  for (const auto& k : kinds) off.Notify(k.kind, "x");
  EXPECT_TRUE(Balloons().empty());
  delete off.tray;
  off.tray = NULL;
  off.window = NULL;  // the fixture's dialog destroys it

  MainDialog no_tray;
  no_tray.Notify(BALLOON_FAN_ALARM, "x");  // no icon, nothing to show it from
  EXPECT_TRUE(Balloons().empty());
}

// The read-error limit hands the fan back and says so; the window then
// minimizes to the tray, where the balloon shows.
TEST_F(NotifyTest, TheReadErrorLimitsHandBackShowsOne) {
  ASSERT_TRUE(WriteWholeFile("quorvel.ini",
                             "active=1\ncycle=1\nfanbeep=0 0\nMaxReadErrors=0\n"
                             "MinimizeToSysTray=1\nMinimizeOnClose=1\n"));
  ec.regs[0x2F] = 0x03;
  ec.on_data_read = [](int reg, uint8_t&) { return reg != 0x78; };  // every pass fails
  MainDialog d(app_instance);
  ASSERT_TRUE(d.tray != NULL);
  PumpMessages(
      5000, [&] { return !Balloons().empty(); }, d.window);
  std::vector<std::string> expected = {"读取错误过多|无法读取 EC 状态, 风扇已交还 BIOS 控制"};
  EXPECT_EQ(expected, Balloons());
  EXPECT_EQ(0x80, ec.regs[0x2F]);
  PumpMessages(
      300, [&] { return !d.EcBusy() && d.worker.Idle(); }, d.window);
}

// The critical-temperature override: a balloon when it takes the fan and
// one when it gives it back (CriticalTemp 85, CriticalHysteresis 10).
TEST_F(NotifyTest, TheOverridesStartAndEndShowOneEach) {
  AddTray(dialog);
  memset(&dialog.state, 0, sizeof dialog.state);
  for (int i = 0; i < SENSOR_COUNT; i++) {
    dialog.state.sensor_temp[i] = EC_TEMP_ABSENT;
    dialog.state.sensor_register[i] = sensor_map[i].reg;
    dialog.state.sensor_label[i] = sensor_map[i].label;
  }
  SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, "0");
  dialog.ModeToRadios(ModeManual);
  const struct {
    uint8_t fan, cpu;
  } readings[] = {{0x00, 84}, {0x00, 86}, {0x07, 80}, {0x07, 70}, {0x07, 70}, {0x00, 70}};
  for (const auto& r : readings) {
    dialog.state.fan_control = r.fan;
    dialog.state.sensor_temp[0] = r.cpu;
    ec.regs[0x2F] = r.fan;
    dialog.ProcessSample();
    Finish();
  }
  std::vector<std::string> expected = {
      "温度过高|最高温度 86℃ 达到临界温度 85℃, 风扇设为 7 级",
      "温度恢复正常|过热保护结束: 最高温度连续 2 次低于 75℃",
  };
  EXPECT_EQ(expected, Balloons());
}

// What the start found of a run that ended while regulating, as the program
// passes it on once its dialog is built: one balloon with the logged text,
// only with the tray icon and the setting on.
TEST_F(NotifyTest, ThePreviousRunsEndShowsOnceFromTheNewTrayIcon) {
  const char kLine[] =
      "上次运行在调节风扇时意外结束 (最后记录于 2026/12/21 5:37:04), 风扇可能未交还 BIOS";
  const struct {
    const char* settings;
    bool tray;
    bool shown;
  } cases[] = {
      {"MinimizeToSysTray=1\n", true, true},
      {"MinimizeToSysTray=1\nBalloons=0\n", true, false},
      {"MinimizeToSysTray=0\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    DeleteFileA("quorvel.log");
    ASSERT_TRUE(WriteWholeFile("quorvel.ini", c.settings));
    ASSERT_TRUE(WriteWholeFile(kRunMarkerFile, "2026/12/21 5:37:04\r\n"));
    char text[LOG_LINE_SIZE];
    ASSERT_EQ(1, ReportStaleRunMarker(text, sizeof text));
    shell_recorder::calls.clear();
    MainDialog d(app_instance);
    ASSERT_EQ(c.tray, d.tray != NULL);
    d.ReportPreviousRun("");  // nothing found
    d.ReportPreviousRun(text);
    d.ReportPreviousRun(text);  // within the minute
    std::vector<std::string> expected;
    if (c.shown) expected.push_back(std::string("上次运行未正常结束|") + kLine);
    EXPECT_EQ(expected, Balloons());
    if (c.shown) {
      EXPECT_EQ((DWORD)NIIF_WARNING, shell_recorder::calls.back().info_flags);
    }
    std::vector<std::string> lines = LoggedTexts(ReadWholeFile("quorvel.log"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(kLine, lines[0]) << "still the run's first line";
    PumpMessages(
        300, [&] { return !d.EcBusy() && d.worker.Idle(); }, d.window);
  }
}

// A user who switched them off is not asked again: the setting's key.
TEST_F(NotifyTest, TheSettingIsReadAndOnByDefault) {
  EXPECT_EQ(1, dialog.settings.balloons);
  ASSERT_TRUE(WriteWholeFile("quorvel.ini", "Balloons=0\n"));
  dialog.LoadSettings("quorvel.ini");
  EXPECT_EQ(0, dialog.settings.balloons);
}

}  // namespace
