// The real program regulating the simulated EC: smart mode through the
// default table, mode changes by the buttons and by the tray menu, the tray
// menu's autostart item, and the hand-back of the fan on exit.
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/program_run.h"

namespace {

using ControlTest = ProgramRun;

std::string SmartLine(int level) {
  char line[96];
  snprintf(line, sizeof line, "智能: 设置风扇控制到 0x%02x, 结果: OK", level);
  return line;
}

// The fan levels of the smart commands in the log, in order.
std::vector<int> SmartLevels(const std::string& log) {
  std::vector<int> levels;
  const std::string head = "智能: 设置风扇控制到 0x";
  for (size_t p = log.find(head); p != std::string::npos; p = log.find(head, p + 1)) {
    int level = -1;
    sscanf(log.c_str() + p + head.size(), "%x", &level);
    if (log.compare(p, SmartLine(level).size() + 2, SmartLine(level) + "\r\n") == 0)
      levels.push_back(level);
    else
      levels.push_back(-1);  // not the whole line it should be
  }
  return levels;
}

TEST_F(ControlTest, SmartModeFollowsTheTableWithItsHysteresis) {
  Prepare("active=2\ncycle=1\nfanbeep=0 0\n", "fan = 0x80\nload = 10\n");
  PinTemps(40);
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  struct Step {
    int temp, fan;
  } const steps[] = {
      {40, 0x00},  // takes the fan over from the EC firmware
      {50, 0x00}, {55, 0x03}, {59, 0x03}, {60, 0x05}, {65, 0x07}, {70, 0x80},
      {75, 0x80}, {66, 0x80}, {65, 0x07}, {61, 0x07}, {60, 0x05}, {56, 0x05},
      {55, 0x03}, {51, 0x03}, {50, 0x00}, {40, 0x00},
  };
  std::vector<int> commanded;
  int fan = 0x80;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.temp << " C, fan 0x" << std::hex << s.fan);
    PinCpu(s.temp);
    if (s.fan != fan) {
      commanded.push_back(s.fan);
      ASSERT_TRUE(WaitFor([&] { return Fan() == s.fan; }, 8000)) << "fan 0x" << std::hex << Fan();
      int nth = (int)std::count(commanded.begin(), commanded.end(), s.fan);
      EXPECT_TRUE(WaitCommand(SmartLine(s.fan), nth, 3000)) << Text(IDC_LAST_COMMAND);
      fan = s.fan;
    } else {
      uint32_t writes = Snap().counters.fan_writes;
      ASSERT_TRUE(WaitReads(2 * 30, 8000));  // a whole reading after the change
      EXPECT_EQ(fan, Fan());
      EXPECT_EQ(writes, Snap().counters.fan_writes);
    }
  }
  EXPECT_EQ(commanded, SmartLevels(Log()));
  EXPECT_EQ(commanded.size(), Snap().counters.fan_writes);
}

TEST_F(ControlTest, ButtonsActAtOnceTheTrayMenuAtTheNextCycle) {
  Prepare("active=1\ncycle=5\nfanbeep=0 0\n", "fan = 0x80\nload = 10\n");
  PinTemps(40);
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  ASSERT_EQ(1, CheckedMode());
  // "At once" is well within the 5 s cycle, counted from just after a tick.
  const DWORD kAtOnce = 2000;

  const std::string manual7 = "Manual: 设置风扇控制到 0x07, 结果: OK";
  const std::string manual4 = "Manual: 设置风扇控制到 0x04, 结果: OK";
  const std::string bios = "模式切换: 设置风扇控制到 0x80, 结果: OK";

  ASSERT_TRUE(SyncToCycle(15000));
  ASSERT_TRUE(Click(IDC_MODE_MANUAL));
  EXPECT_TRUE(WaitFor([&] { return Fan() == 7; }, kAtOnce)) << Fan();  // the edit's 7
  EXPECT_TRUE(WaitCommand(manual7, 1, 3000)) << Text(IDC_LAST_COMMAND);
  ASSERT_TRUE(SyncToCycle(15000));
  ASSERT_TRUE(SetText(IDC_MANUAL_LEVEL, "4"));
  EXPECT_TRUE(WaitFor([&] { return Fan() == 4; }, kAtOnce)) << Fan();
  EXPECT_TRUE(WaitCommand(manual4, 1, 3000)) << Text(IDC_LAST_COMMAND);
  ASSERT_TRUE(SyncToCycle(15000));
  ASSERT_TRUE(Click(IDC_MODE_BIOS));
  EXPECT_TRUE(WaitFor([&] { return Fan() == 0x80; }, kAtOnce)) << Fan();
  EXPECT_TRUE(WaitCommand(bios, 1, 3000)) << Text(IDC_LAST_COMMAND);
  ASSERT_TRUE(Click(IDC_MODE_MANUAL));
  ASSERT_TRUE(WaitFor([&] { return Fan() == 4; }, kAtOnce)) << Fan();
  ASSERT_TRUE(WaitCommand(manual4, 2, 3000)) << Text(IDC_LAST_COMMAND);

  // The tray menu's mode items only set the buttons; the next tick acts.
  struct Item {
    int command, mode, fan;
    std::string message;
  } const items[] = {{IDM_MODE_BIOS, 1, 0x80, bios}, {IDM_MODE_SMART, 2, 0x00, SmartLine(0)}};
  for (const Item& item : items) {
    SCOPED_TRACE(item.command);
    ASSERT_TRUE(SyncToCycle(15000));
    uint32_t reads = Snap().counters.status_reads;
    int fan = Fan();
    ASSERT_TRUE(Post(WM_COMMAND, item.command, 0));
    EXPECT_TRUE(WaitFor([&] { return CheckedMode() == item.mode; }, 1000));
    Sleep(1500);
    EXPECT_EQ(reads, Snap().counters.status_reads) << "a reading started";
    EXPECT_EQ(fan, Fan());
    EXPECT_TRUE(WaitFor([&] { return Fan() == item.fan; }, 6000)) << Fan();
    EXPECT_TRUE(WaitCommand(item.message, item.command == IDM_MODE_BIOS ? 2 : 1, 3000))
        << Text(IDC_LAST_COMMAND);
  }
  std::string log = Log();
  EXPECT_EQ(1, Count(log, manual7 + "\r\n"));
  EXPECT_EQ(2, Count(log, manual4 + "\r\n"));
  EXPECT_EQ(2, Count(log, bios + "\r\n"));
  EXPECT_EQ(1, Count(log, SmartLine(0) + "\r\n"));
  EXPECT_EQ(6u, Snap().counters.fan_writes);
}

TEST_F(ControlTest, ExitHandsTheFanBackAndWaitsUntilTheEcTookIt) {
  Prepare("active=1\ncycle=1\nfanbeep=0 0\n", "fan = 0x03\nload = 10\n");
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  ASSERT_EQ(3, CheckedMode());
  ASSERT_TRUE(WaitFor([&] { return !Text(IDC_STATUS).empty(); }, 10000));

  // The EC refuses: no exit, and the program goes on regulating.
  ASSERT_EQ(1, sim_.SetFault(FAULT_FAN_REFUSE, 1));
  ASSERT_TRUE(Post(WM_CLOSE, 0, 0));
  const std::string refused = "关闭时: 设置风扇控制到 0x80, 结果: 无法设定风扇状态!!!!";
  ASSERT_TRUE(WaitCommand(refused, 1, 10000)) << Text(IDC_LAST_COMMAND);
  ASSERT_TRUE(WaitReads(2 * 30, 8000));
  EXPECT_TRUE(Running());
  EXPECT_GE(RoundTripMs(), 0.0);
  EXPECT_EQ(0x03, Fan());
  EXPECT_EQ(3, CheckedMode());

  // Once the EC takes writes again, a second exit goes through.
  ASSERT_EQ(1, sim_.SetFault(FAULT_FAN_REFUSE, 0));
  ASSERT_TRUE(Post(WM_CLOSE, 0, 0));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(10000, &code));
  EXPECT_EQ(0u, code);
  SimEcState end = Snap();
  EXPECT_EQ(0x80, end.regs[0x2F]);
  ASSERT_EQ(2u, end.counters.fan_writes);
  EXPECT_EQ(0x80, end.counters.fan_write_log[0]);
  EXPECT_EQ(0x80, end.counters.fan_write_log[1]);
  EXPECT_EQ(1, Count(Log(), "关闭时: 设置风扇控制到 0x80, 结果: OK\r\n"));
}

// Wine's own Task Scheduler keeps too little of the task (core/autostart.h):
// the program's item makes it, finds that on reading it back, deletes it and
// logs why, while it goes on watching the EC without writing it.
TEST_F(ControlTest, TheTrayMenusAutostartItemLogsWhatCameOfIt) {
  Prepare("active=0\ncycle=1\nMinimizeToSysTray=1\n", "fan = 0x80\nload = 10\n");
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000, false));
  ASSERT_TRUE(Post(WM_COMMAND, IDM_AUTOSTART, 0));
  const std::string line =
      "随 Windows 启动: 无法开启: 读回的任务与所建的不符: 任务有 0 个触发器, "
      "不是一个登录时的触发器; "
      "任务已删除\r\n";
  EXPECT_TRUE(WaitFor([&] { return Count(Log(), line) == 1; }, 15000)) << Log();
  EXPECT_GE(RoundTripMs(), 0.0);
  ASSERT_TRUE(Post(WM_COMMAND, IDM_EXIT, 0));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(10000, &code));
  EXPECT_EQ(0u, code);
  EXPECT_EQ(0u, Snap().counters.fan_writes);
  EXPECT_EQ(1, Count(Log(), "随 Windows 启动: "));
}

}  // namespace
