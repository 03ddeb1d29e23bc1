// Fan commands the EC does not take and readings that fail, over whole
// cycles of the dialog: a refused command comes again with the next cycle's
// reading and is told once, then once a minute; the hand-backs are told in
// full every time; while readings fail the values shown say how old they are.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log/timestamp.h"
#include "tests/core/dialog_fixture.h"

namespace {

using Texts = std::vector<std::string>;

const char kFailed[] = "无法设定风扇状态!!!!";

class CycleRun : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog.settings.max_read_errors = 1000;
    ec.regs[0x78] = 58;  // the other sensors read 0
    ec.regs[0x2F] = 0x40;
    dialog.ModeToRadios(ModeManual);
    SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, "3");
    TakeReads();
  }

  // One cycle: the timer's reading and what it leads to; the readings it
  // asks at once.
  int Cycle() {
    dialog.HandleMessage(dialog.window, WMU_READ, 0, 0);
    Finish();
    return TakeReads();
  }

  int Alarms() { return (int)std::count(ec.sounds.begin(), ec.sounds.end(), "beep 880/300") / 3; }
  int Writes() {
    return (int)std::count_if(ec.transactions.begin(), ec.transactions.end(),
                              [](const std::string& t) { return t.compare(0, 4, "w2f=") == 0; });
  }
  std::string Log() { return Text(IDC_LOG); }
};

TEST_F(CycleRun, ARefusedCommandComesAgainWithTheNextCycleToldOnceThenOnceAMinute) {
  ec.refuse_fan_write = true;
  ec.Forget();
  const int cycles = 12;  // a minute at the default cycle
  for (int i = 0; i < cycles; i++) EXPECT_EQ(0, Cycle()) << "no reading at once, cycle " << i;
  EXPECT_EQ(cycles, Writes()) << "asked again at every cycle";
  EXPECT_EQ(1, Alarms());
  EXPECT_EQ(cycles, (int)std::count(ec.sounds.begin(), ec.sounds.end(), "beep 440/50"));
  EXPECT_EQ(1, CountOf(Log(), kFailed));
  EXPECT_EQ(1, CountOf(Log(), "风扇: 0x40 / "));
  EXPECT_TRUE(dialog.command_streak.Running());

  // A minute after the first report: the count, with its alarm.
  dialog.command_streak = CommandStreak();
  dialog.command_streak.Failed(GetTickCount() - STREAK_REPORT_MS, "2026/12/21 9:00:00");
  ec.Forget();
  EXPECT_EQ(0, Cycle());
  EXPECT_EQ(1, Alarms());
  EXPECT_EQ("EC 仍未接受风扇命令: 最近一分钟又失败 1 次, 自 2026/12/21 9:00:00 起共 2 次",
            LastLog());
  EXPECT_EQ(1, CountOf(Log(), kFailed));

  // Taken again: the command's lines, the streak's end, and its effect read
  // at once.
  ec.refuse_fan_write = false;
  ec.Forget();
  EXPECT_EQ(1, Cycle());
  EXPECT_EQ(0, Alarms());
  Texts log = LogTexts();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ((Texts{dialog.status_line, "Manual: 设置风扇控制到 0x03, 结果: OK",
                   "EC 重新接受风扇命令: 此前自 2026/12/21 9:00:00 起连续失败 2 次"}),
            Texts(log.end() - 3, log.end()));
  EXPECT_EQ("风扇: 0x40 / 最高: 58℃ (58 0 0 0 0 0 0 0 0 0 0 0)", std::string(dialog.status_line));
  EXPECT_FALSE(dialog.command_streak.Running());

  // A new streak is told in full again.
  ec.refuse_fan_write = true;
  ec.regs[0x2F] = 0x40;
  ec.Forget();
  EXPECT_EQ(0, Cycle());
  EXPECT_EQ(1, Alarms());
  EXPECT_EQ(2, CountOf(Log(), kFailed));

  // A reading that asks no command (here the byte came to the level while
  // the EC still refuses writes) does not end it: only a command taken says
  // the EC takes commands again.
  ec.regs[0x2F] = 0x03;
  ec.Forget();
  size_t lines = LogTexts().size();
  EXPECT_EQ(0, Cycle());
  EXPECT_EQ(0, Writes());
  EXPECT_EQ(lines, LogTexts().size());
  EXPECT_TRUE(dialog.command_streak.Running());
}

// The read-error limit and the exit keep what they did: each failed
// hand-back sounds the alarm and is logged, and none of them starts or
// ends a streak.
TEST_F(CycleRun, AHandBackIsToldInFullEveryTime) {
  const struct {
    const char* name;
    bool readings_fail;
    const char* line;
    int reads_each;  // readings asked at once after each failure
  } cases[] = {
      {"read-error limit", true, "Max. Errors: 设置风扇控制到 0x80, 结果: 无法设定风扇状态!!!!", 1},
      {"exit", false, "关闭时: 设置风扇控制到 0x80, 结果: 无法设定风扇状态!!!!", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.settings.max_read_errors = 0;
    dialog.read_errors = 0;
    dialog.ModeToRadios(ModeBios);
    ec.regs[0x2F] = 0x03;
    ec.refuse_fan_write = true;
    ec.fail_read_of_reg = c.readings_fail ? 0x2F : -1;
    ec.Forget();
    int before = CountOf(Log(), c.line);
    for (int i = 0; i < 3; i++) {
      if (c.readings_fail) {
        EXPECT_EQ(c.reads_each, Cycle());
      } else {
        dialog.Command(IDM_EXIT);
        Finish();
        EXPECT_EQ(c.reads_each, TakeReads());
      }
    }
    EXPECT_EQ(3, CountOf(Log(), c.line) - before);
    EXPECT_EQ(3, Alarms());
    EXPECT_FALSE(dialog.command_streak.Running());
  }
}

std::string TimeOf(const SYSTEMTIME& t) {
  char text[16];
  snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
  return text;
}

// While readings fail the window's status line and the tray tip keep the
// last verified values, marked with the time they were read; a hand-back
// logs that reading with its own time; the first verified reading after
// them is logged once, with its command or alone.
TEST_F(CycleRun, OldValuesMarkedAndTheFirstReadingBackLoggedOnce) {
  const struct {
    const char* name;
    const char* level_then;  // the manual level when readings come back
    Texts lines;             // logged by the first reading back
  } cases[] = {
      {"no command", "3", {"风扇: 0x03 / 最高: 58℃ (58 0 0 0 0 0 0 0 0 0 0 0)"}},
      {"a command",
       "5",
       {"风扇: 0x03 / 最高: 58℃ (58 0 0 0 0 0 0 0 0 0 0 0)",
        "Manual: 设置风扇控制到 0x05, 结果: OK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, "3");
    dialog.settings.max_read_errors = 1000;
    dialog.read_errors = 0;
    ec.regs[0x2F] = 0x03;
    ec.fail_read_of_reg = -1;
    EXPECT_EQ(0, Cycle());
    const std::string status = dialog.status_line;
    EXPECT_EQ(status, Text(IDC_STATUS));
    EXPECT_STREQ("58℃ Fan 3 (固定)", dialog.short_status);
    // Read a while ago, as far as the marks and the hand-back can tell.
    SYSTEMTIME read_at = dialog.verified_at;
    read_at.wHour = (WORD)((read_at.wHour + 23) % 24);
    dialog.verified_at = read_at;

    ec.fail_read_of_reg = 0x2F;
    size_t lines_before = LogTexts().size();
    for (int i = 0; i < 3; i++) Cycle();
    const std::string mark = " (旧值, 读于 " + TimeOf(read_at) + ")";
    EXPECT_EQ(status + mark, Text(IDC_STATUS));
    EXPECT_EQ("58℃ Fan 3 (固定)" + mark, std::string(dialog.short_status));
    EXPECT_EQ(status, std::string(dialog.status_line)) << "the log's status line stays unmarked";
    EXPECT_EQ(lines_before + 3, LogTexts().size()) << "one warning each";

    // The read-error limit's hand-back: the last verified reading with the
    // time it was read, not a new one.
    dialog.settings.max_read_errors = 3;
    ec.refuse_fan_write = true;
    Cycle();
    ec.refuse_fan_write = false;
    char stamp[128];
    FormatTimestampAt(read_at, stamp, sizeof stamp);
    Texts log = LogTexts();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(status + " (读于 " + stamp + ")", log[log.size() - 2]);
    EXPECT_EQ("Max. Errors: 设置风扇控制到 0x80, 结果: 无法设定风扇状态!!!!", log.back());

    // Back: said once, the reading logged once.
    dialog.settings.max_read_errors = 1000;
    dialog.ModeToRadios(ModeManual);
    SetDlgItemTextA(dialog.window, IDC_MANUAL_LEVEL, c.level_then);
    TakeReads();
    ec.fail_read_of_reg = -1;
    lines_before = LogTexts().size();
    Cycle();
    Texts expected = {"EC 读数已恢复: 此前连续 4 次读取失败"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    log = LogTexts();
    EXPECT_EQ(expected, Texts(log.begin() + (long)lines_before, log.end()));
    EXPECT_EQ(dialog.status_line, Text(IDC_STATUS));
    EXPECT_EQ(nullptr, strstr(dialog.short_status, "旧值"));
    // And the next reading as any other.
    lines_before = LogTexts().size();
    Cycle();
    EXPECT_EQ(lines_before, LogTexts().size());
  }
}

}  // namespace
