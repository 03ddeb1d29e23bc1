// Every way the program stops watching the fan hands it back to the EC
// firmware: a kill (its guard process), a crash, the end of the session,
// sleep; and a second copy never touches the EC.
#include <stdio.h>

#include "res/resource.h"
#include "tests/e2e/program_run.h"

namespace {

const char kGuardLine[] = "守护进程: 主程序在调节风扇时结束 (退出码 ";
const char kMarkerLine[] = "上次运行在调节风扇时意外结束 (最后记录于 ";
const char kEcho[] = "当前配置:";

// A mode that writes the fan, shown or hidden in the tray.
struct Case {
  const char* name;
  bool smart;  // else manual, level 0
  bool hidden;
};

const Case kCases[] = {
    {"SmartShown", true, false},
    {"ManualHidden", false, true},
};

std::string GuardLine(DWORD code) {
  char line[160];
  snprintf(line, sizeof line, "%s%lu), 设置风扇控制到 0x80, 结果: OK, 风扇控制现为 0x80\r\n",
           kGuardLine, code);
  return line;
}

class WatchTest : public ProgramRun, public testing::WithParamInterface<Case> {
 public:
  void StartRegulatingAt(int which) { StartRegulating(kCases[which]); }

  // Started, regulating at a level below 7, its guard running.
  void StartRegulating(const Case& c) {
    std::string settings = c.smart ? "active=2\n" : "active=1\n";
    settings += "cycle=1\nfanbeep=0 0\n";
    if (c.hidden) settings += "MinimizeToSysTray=1\n";
    Prepare(settings.c_str(), c.smart ? "fan = 0x80\nload = 10\n" : "fan = 0x03\nload = 10\n");
    PinTemps(56);
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(WaitWindow(15000, !c.hidden));
    if (c.smart) {
      ASSERT_TRUE(WaitFor([&] { return Fan() < 7; }, 10000)) << Fan();
    } else {
      ASSERT_TRUE(WaitFor([&] { return Text(IDC_MANUAL_LEVEL) == "3"; }, 5000));
      ASSERT_TRUE(SetText(IDC_MANUAL_LEVEL, "0"));
      ASSERT_TRUE(WaitFor([&] { return Fan() == 0x00; }, 10000)) << Fan();
    }
    level_ = Fan();
    ASSERT_TRUE(WaitFor([&] { return Children(process_.dwProcessId).size() == 1; }, 5000));
    guard_ = Children(process_.dwProcessId)[0];
    EXPECT_TRUE(MarkerExists());
  }

  // The guard killed first (exit code 5), then the program (9): nobody is
  // left to hand the fan back.
  void KillGuardThenProgram(DWORD guard) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, guard);
    ASSERT_TRUE(h != NULL);
    ASSERT_TRUE(TerminateProcess(h, 5));
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
    ASSERT_TRUE(TerminateProcess(process_.hProcess, 9));
    WaitForSingleObject(process_.hProcess, 5000);
  }

  bool MarkerExists() {
    return GetFileAttributesA((dir_ + "\\quorvel.run").c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // Sent as the system sends it; the dialog's answer, or -1 without one.
  LONG_PTR Send(UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window_, message, wparam, lparam, SMTO_NORMAL, 8000, &answer))
      return -1;
    return (LONG_PTR)answer;
  }

  int level_ = -1;
  DWORD guard_ = 0;
};

std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

TEST_P(WatchTest, KillLeavesTheFanToTheGuardWithinTwoSeconds) {
  StartRegulating(GetParam());
  uint32_t writes = Snap().counters.fan_writes;
  ASSERT_TRUE(TerminateProcess(process_.hProcess, 7));
  DWORD killed = GetTickCount();
  EXPECT_TRUE(WaitFor([&] { return Fan() == 0x80; }, 2000)) << Fan();
  printf("kill: fan 0x80 after %lu ms\n", GetTickCount() - killed);
  EXPECT_TRUE(WaitGone(guard_, 5000));
  EXPECT_EQ(1, Count(Log(), GuardLine(7))) << Log();
  EXPECT_EQ(writes + 1, Snap().counters.fan_writes);
  EXPECT_FALSE(MarkerExists());
}

TEST_P(WatchTest, CleanExitLeavesTheGuardNothingToDo) {
  StartRegulating(GetParam());
  uint32_t writes = Snap().counters.fan_writes;
  ASSERT_TRUE(Post(WM_COMMAND, IDM_EXIT, 0));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(10000, &code));
  EXPECT_EQ(0u, code);
  EXPECT_TRUE(WaitGone(guard_, 5000));
  EXPECT_EQ(0x80, Fan());
  EXPECT_EQ(writes + 1, Snap().counters.fan_writes);  // the exit's own
  EXPECT_EQ(0, Count(Log(), kGuardLine));
  EXPECT_FALSE(MarkerExists());
}

// wineboot sends both end-session messages to the windows of the desktop it
// runs on: the test's, which the program shares.
TEST_P(WatchTest, EndOfSessionHandsBackAndEndsTheProcess) {
  StartRegulating(GetParam());
  uint32_t writes = Snap().counters.fan_writes;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION boot = {};
  char line[] = "wineboot.exe --end-session";
  ASSERT_TRUE(CreateProcessA(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &boot));
  DWORD code = 99;
  EXPECT_TRUE(WaitExit(20000, &code));
  EXPECT_EQ(0u, code);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(boot.hProcess, 30000));
  CloseHandle(boot.hThread);
  CloseHandle(boot.hProcess);
  EXPECT_EQ(0x80, Fan());
  EXPECT_EQ(writes + 1, Snap().counters.fan_writes);
  std::string log = Log();
  EXPECT_EQ(1, Count(log, "会话即将结束 (")) << log;
  EXPECT_EQ(1, Count(log, "会话结束: 设置风扇控制到 0x80, 结果: OK\r\n")) << log;
  EXPECT_TRUE(WaitGone(guard_, 5000));
  EXPECT_EQ(0, Count(Log(), kGuardLine));
  EXPECT_FALSE(MarkerExists());
}

TEST_P(WatchTest, SleepHandsBackAndResumeTakesOverAgain) {
  StartRegulating(GetParam());
  EXPECT_EQ(TRUE, Send(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0));
  EXPECT_EQ(level_, Fan()) << "the query changes nothing";
  EXPECT_EQ(TRUE, Send(WM_POWERBROADCAST, PBT_APMSUSPEND, 0));
  EXPECT_EQ(0x80, Fan());
  const std::string before_sleep = "睡眠前: 设置风扇控制到 0x80, 结果: OK\r\n";
  EXPECT_EQ(1, Count(Log(), before_sleep));
  EXPECT_FALSE(MarkerExists());

  // Suspended: the cycle timer ticks, nothing reaches the EC. A repeated
  // event does nothing more.
  Sleep(300);  // a reading that the hand-back cut short posts its end
  SimEcState asleep = Snap();
  EXPECT_EQ(TRUE, Send(WM_POWERBROADCAST, PBT_APMSUSPEND, 0));
  Sleep(2500);
  SimEcState later = Snap();
  EXPECT_EQ(asleep.counters.status_reads, later.counters.status_reads);
  EXPECT_EQ(asleep.counters.data_reads, later.counters.data_reads);
  EXPECT_EQ(asleep.counters.port_writes, later.counters.port_writes);
  EXPECT_EQ(1, Count(Log(), before_sleep));

  // Windows announces one wake twice.
  EXPECT_EQ(TRUE, Send(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0));
  EXPECT_EQ(TRUE, Send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0));
  EXPECT_TRUE(WaitFor([&] { return Fan() == level_; }, 5000)) << Fan();
  EXPECT_TRUE(WaitFor([&] { return MarkerExists(); }, 2000));
  Sleep(1500);
  std::string log = Log();
  EXPECT_EQ(1, Count(log, "唤醒后 EC 显示风扇控制 0x80\r\n")) << log;
  EXPECT_EQ(later.counters.fan_writes + 1, Snap().counters.fan_writes);
}

// The fan already at the level the mode keeps (smart finds the table's 3,
// manual finds its 0): nothing is written, and yet the fan is the program's.
// A kill hands it back; so it does after a start that found a previous run's
// marker and the fan where that run left it.
TEST_P(WatchTest, AKillHandsBackAFanTheProgramKeepsWithoutEverWritingIt) {
  const Case& c = GetParam();
  std::string settings = c.smart ? "active=2\n" : "active=1\n";
  settings += "cycle=1\nfanbeep=0 0\n";
  if (c.hidden) settings += "MinimizeToSysTray=1\n";
  const int level = c.smart ? 0x03 : 0x00;
  Prepare(settings.c_str(), c.smart ? "fan = 0x03\nload = 10\n" : "fan = 0x00\nload = 10\n");
  PinTemps(57);  // the table's step at 55 wants 3
  for (int run = 0; run < 2; run++) {
    SCOPED_TRACE(run ? "after a start that found the marker" : "first start");
    size_t from = Log().size();
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(WaitWindow(15000, !c.hidden));
    ASSERT_TRUE(WaitFor([&] { return MarkerExists(); }, 5000)) << "not armed";
    ASSERT_TRUE(WaitFor([&] { return Children(process_.dwProcessId).size() == 1; }, 5000));
    DWORD guard = Children(process_.dwProcessId)[0];
    ASSERT_TRUE(WaitReads(2, 5000));  // a cycle more: still nothing to write
    EXPECT_EQ(0u, Snap().counters.fan_writes);
    EXPECT_EQ(level, Fan());
    if (run == 0) {
      // Both killed, the guard first: the marker stays, the fan where it was.
      ASSERT_NO_FATAL_FAILURE(KillGuardThenProgram(guard));
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
      process_ = {};
      EXPECT_TRUE(MarkerExists());
      EXPECT_EQ(level, Fan());
      continue;
    }
    EXPECT_EQ(1, Count(Log().substr(from), kMarkerLine));
    ASSERT_TRUE(TerminateProcess(process_.hProcess, 7));
    EXPECT_TRUE(WaitFor([&] { return Fan() == 0x80; }, 2000)) << Fan();
    EXPECT_TRUE(WaitGone(guard, 5000));
    EXPECT_EQ(1, Count(Log(), GuardLine(7))) << Log();
    EXPECT_EQ(1u, Snap().counters.fan_writes);  // the guard's
    EXPECT_FALSE(MarkerExists());
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, WatchTest, testing::ValuesIn(kCases), CaseName);

using WatchOnceTest = WatchTest;

TEST_F(WatchOnceTest, EndSessionQueryNeverVetoesAndAFalseEndGoesOn) {
  StartRegulating(kCases[0]);
  struct Query {
    LPARAM flags;
    const char* line;
  } const queries[] = {
      {0, "会话即将结束 (关机)\r\n"},
      {(LPARAM)ENDSESSION_LOGOFF, "会话即将结束 (注销)\r\n"},
      {(LPARAM)(0x00000001 | 0x40000000), "会话即将结束 (关机, 关闭程序, 强制)\r\n"},
  };
  for (const Query& q : queries) {
    EXPECT_EQ(TRUE, Send(WM_QUERYENDSESSION, 0, q.flags));
    EXPECT_EQ(1, Count(Log(), q.line)) << q.line;
  }
  EXPECT_EQ(0, Send(WM_ENDSESSION, FALSE, 0));
  EXPECT_EQ(1, Count(Log(), "会话未结束, 继续调节\r\n"));
  EXPECT_TRUE(Running());
  EXPECT_EQ(level_, Fan());
  // Still regulating: a hotter CPU moves the fan.
  PinCpu(75);
  EXPECT_TRUE(WaitFor([&] { return Fan() == 0x80; }, 8000)) << Fan();
  EXPECT_TRUE(Running());
}

// A slow EC keeps a reading under the EC lock for seconds; the end of the
// session makes it give up, and the fan is back well within the system's time.
TEST_F(WatchOnceTest, EndSessionStartsWithinASecondWhileASlowReadingRuns) {
  StartRegulating(kCases[0]);
  ASSERT_EQ(1, sim_.SetFault(FAULT_SLOW, 10));
  ASSERT_TRUE(WaitReads(3, 5000));  // a reading is under way
  uint32_t writes = Snap().counters.fan_writes;
  DWORD sent = GetTickCount();
  ASSERT_TRUE(Post(WM_ENDSESSION, TRUE, 0));
  ASSERT_TRUE(WaitFor([&] { return Snap().counters.fan_writes > writes; }, 4000));
  DWORD written = GetTickCount() - sent;
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(6000, &code));
  DWORD ended = GetTickCount() - sent;
  printf("end of session: fan written after %lu ms, process ended after %lu ms\n", written, ended);
  EXPECT_LE(written, 1000u);
  EXPECT_LE(ended, 4000u);
  EXPECT_EQ(0u, code);
  EXPECT_EQ(0x80, Fan());
  EXPECT_EQ(1, Count(Log(), "会话结束: 设置风扇控制到 0x80, 结果: OK\r\n")) << Log();
}

// Behind an EC so slow that each byte takes about `byte_ms`, the reading
// under way gives up at once and the hand-back's write and read-back get the
// rest of the answer's time; a read-back the deadline cuts off is logged as
// written but not confirmed, never as refused.
struct SlowEnd {
  int extra_reads;     // FAULT_SLOW: status reads per byte beyond the 500 spun through
  const char* result;  // the hand-back's outcome in the log
};

void EndSessionBehindASlowEc(WatchTest* t, const SlowEnd& c) {
  t->StartRegulatingAt(0);
  ASSERT_EQ(1, t->sim_.SetFault(FAULT_SLOW, c.extra_reads));
  ASSERT_TRUE(t->WaitReads(1, 8000));  // a reading is under way
  DWORD sent = GetTickCount();
  ASSERT_TRUE(t->Post(WM_ENDSESSION, TRUE, 0));
  DWORD code = 99;
  ASSERT_TRUE(t->WaitExit(8000, &code));
  printf("end of session behind a slow EC (%d): ended after %lu ms, fan 0x%02x\n", c.extra_reads,
         GetTickCount() - sent, t->Fan());
  EXPECT_EQ(0u, code);
  EXPECT_EQ(0x80, t->Fan());  // written, whatever the read-back said
  std::string log = t->Log();
  EXPECT_EQ(1,
            t->Count(log, std::string("会话结束: 设置风扇控制到 0x80, 结果: ") + c.result + "\r\n"))
      << log;
  EXPECT_EQ(0, t->Count(log, "会话结束: 设置风扇控制到 0x80, 结果: 无法设定风扇状态!!!!")) << log;
}

TEST_F(WatchOnceTest, EndSessionBehindASlowEcStillConfirmsTheHandBack) {
  EndSessionBehindASlowEc(this, {544, "OK"});
}

TEST_F(WatchOnceTest, EndSessionSaysAHandBackWhoseReadBackWasCutOffIsUnconfirmed) {
  EndSessionBehindASlowEc(this, {572, "已写入, 读回被截止, 未确认"});
}

TEST_F(WatchOnceTest, SecondCopyShowsTheFirstAndEndsWithoutTheDriver) {
  StartRegulating(kCases[1]);  // hidden in the tray
  ASSERT_EQ(NULL, WaitWindow(200, true));
  ASSERT_TRUE(WaitWindow(1000, false));
  PROCESS_INFORMATION second;
  ASSERT_TRUE(LaunchAnother(nullptr, &second));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second.hProcess, 15000));
  DWORD code = 99;
  GetExitCodeProcess(second.hProcess, &code);
  EXPECT_EQ(0u, code);
  CloseHandle(second.hThread);
  CloseHandle(second.hProcess);
  EXPECT_EQ(1u, Snap().counters.init_calls);
  EXPECT_TRUE(WaitWindow(5000, true)) << "the first copy's window was not shown";
  EXPECT_TRUE(Running());
  EXPECT_EQ(1, Count(Log(), kEcho));
}

TEST_F(WatchOnceTest, KilledGuardIsReplacedAndTwoKillsLeaveTheMarker) {
  StartRegulating(kCases[0]);
  HANDLE guard = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, guard_);
  ASSERT_TRUE(guard != NULL);
  ASSERT_TRUE(TerminateProcess(guard, 5));
  CloseHandle(guard);
  // Logged once the system has started the new one (a kill while it is
  // being created would leave it suspended).
  ASSERT_TRUE(WaitFor(
      [&] {
        std::string log = Log();
        return Count(log, "守护进程已结束 (退出码 5)\r\n") == 1 &&
               Count(log, "守护进程已重新启动\r\n") == 1;
      },
      4000))
      << Log();
  std::vector<DWORD> now = Children(process_.dwProcessId);
  ASSERT_EQ(1u, now.size());
  DWORD second = now[0];
  ASSERT_NE(guard_, second);

  // Both killed: nobody hands back, and the next start says so first.
  ASSERT_NO_FATAL_FAILURE(KillGuardThenProgram(second));
  Sleep(500);
  EXPECT_EQ(level_, Fan());
  EXPECT_TRUE(MarkerExists());
  EXPECT_EQ(0, Count(Log(), kGuardLine));
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
  process_ = {};

  size_t first_run = Log().size();
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  std::string log = Log();
  size_t marker = log.find(kMarkerLine, first_run);
  ASSERT_NE(std::string::npos, marker) << log.substr(first_run);
  // The run's first line, ahead of everything else it logs.
  EXPECT_LT(marker, log.find("\r\n", first_run)) << "not the first line of the run";
  EXPECT_LT(marker, log.find(kEcho, first_run));
}

// Without a guard the program still regulates, says so once, and tries again
// every cycle. The guard of the start is killed and the program's file moved
// away, so the start at the first write fails.
TEST_F(WatchOnceTest, GuardThatCannotStartIsLoggedAndTriedAgain) {
  Prepare("active=1\ncycle=1\nfanbeep=0 0\n", "fan = 0x03\nload = 10\n");
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  ASSERT_TRUE(WaitFor([&] { return Text(IDC_MANUAL_LEVEL) == "3"; }, 5000));
  ASSERT_TRUE(WaitFor([&] { return Children(process_.dwProcessId).size() == 1; }, 5000))
      << "started with active operation, before any write";
  EXPECT_EQ(0u, Snap().counters.fan_writes);
  std::string exe = exe_dir_ + "\\quorvel.exe", moved = exe_dir_ + "\\moved.exe";
  ASSERT_TRUE(MoveFileA(exe.c_str(), moved.c_str()));
  HANDLE first =
      OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, Children(process_.dwProcessId)[0]);
  ASSERT_TRUE(first != NULL);
  ASSERT_TRUE(TerminateProcess(first, 5));
  WaitForSingleObject(first, 5000);
  CloseHandle(first);
  ASSERT_TRUE(WaitFor([&] { return Count(Log(), "守护进程已结束 (退出码 5)\r\n") == 1; }, 3000));

  ASSERT_TRUE(SetText(IDC_MANUAL_LEVEL, "0"));
  EXPECT_TRUE(WaitFor([&] { return Fan() == 0x00; }, 10000)) << "regulates anyway";
  ASSERT_TRUE(WaitFor([&] { return Count(Log(), "无法启动守护进程 (错误 2)") == 1; }, 3000))
      << Log();
  Sleep(2500);  // two more cycles
  EXPECT_EQ(1, Count(Log(), "无法启动守护进程")) << "logged once";
  EXPECT_TRUE(Children(process_.dwProcessId).empty());

  // Logged once the system has started the guard, so the kill below does not
  // come while it is being created.
  ASSERT_TRUE(MoveFileA(moved.c_str(), exe.c_str()));
  ASSERT_TRUE(WaitFor([&] { return Count(Log(), "守护进程已重新启动\r\n") == 1; }, 3000));
  ASSERT_EQ(1u, Children(process_.dwProcessId).size());
  DWORD guard = Children(process_.dwProcessId)[0];
  ASSERT_TRUE(TerminateProcess(process_.hProcess, 7));
  EXPECT_TRUE(WaitFor([&] { return Fan() == 0x80; }, 2000)) << Fan();
  EXPECT_TRUE(WaitGone(guard, 5000));
  EXPECT_EQ(1, Count(Log(), GuardLine(7))) << Log();
}

// The crash goes on as it would; on its way the program hands the fan back
// and clears the guard's flag, so the guard has nothing left to do.
TEST_F(WatchOnceTest, CrashHandsBackInTheProgram) {
  StartRegulating(kCases[0]);
  HANDLE thread = CreateRemoteThread(process_.hProcess, NULL, 0,
                                     (LPTHREAD_START_ROUTINE)(ULONG_PTR)0x10, NULL, 0, NULL);
  ASSERT_TRUE(thread != NULL);
  CloseHandle(thread);
  DWORD code = 0;
  ASSERT_TRUE(WaitExit(15000, &code));
  EXPECT_NE(0u, code);
  EXPECT_EQ(0x80, Fan());
  EXPECT_TRUE(WaitGone(guard_, 5000));
  std::string log = Log();
  EXPECT_EQ(1, Count(log, "程序崩溃 (异常 0xc0000005): 设置风扇控制到 0x80, 结果: OK\r\n")) << log;
  EXPECT_EQ(0, Count(log, kGuardLine));
  EXPECT_FALSE(MarkerExists());
}

}  // namespace
