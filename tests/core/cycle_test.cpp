// The dialog brought to life on the real resources with a scripted EC behind
// the port seams: construction, the message table, the read cycle, the
// read-error limit, the exit command and the caption refresh.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/maindialog.h"
#include "ec/ecport.h"
#include "res/resource.h"
#include "tests/core/dialog_fixture.h"
#include "tests/ec/fake_ports.h"
#include "tests/support/dialogwindow.h"
#include "tests/support/logread.h"
#include "tests/support/scratch.h"
#include "ui/trayicon.h"

namespace {

void NoBeep(uint32_t, uint32_t) {}

class Cycle : public ::testing::Test {
 protected:
  FakePorts ec;
  ScratchDir scratch{"cycle"};
  int quits = 0;
  WPARAM quit_wparam = 0;
  int fan_reads = 0;        // reads of register 0x2F, two per verified reading
  bool fail_temps = false;  // every pass fails at its first temperature
  bool dead = false;        // every data read fails

  void SetUp() override {
    app_instance = GetModuleHandleA(NULL);
    beep_tone = NoBeep;
    ResetEcTrace();
    ec.regs[0x2F] = 0x80;
    for (int i = 0; i < SENSOR_COUNT; i++) ec.regs[sensor_map[i].reg] = 45;
    ec.on_data_read = [this](int reg, uint8_t&) {
      if (dead) return false;
      if (reg == 0x2F) fan_reads++;
      return !(fail_temps && reg == 0x78);
    };
  }
  void Ini(const char* text) { ASSERT_TRUE(WriteWholeFile("quorvel.ini", text)); }

  std::string LogFile() { return ReadWholeFile("quorvel.log"); }

  static int Count(const std::string& s, const char* what) { return CountOf(s, what); }

  // Handles this thread's messages as the program's loop would, for up to
  // `ms`, or until `done` holds. Records WMU_QUIT to the main window.
  bool Pump(MainDialog& d, DWORD ms, std::function<bool()> done = nullptr) {
    return PumpMessages(ms, done, d.window, [&](const MSG& m) {
      if (m.message == WMU_QUIT && m.hwnd == d.window) {
        quits++;
        quit_wparam = m.wParam;
      }
    });
  }

  // Set to let a held EC job go on.
  HANDLE go = CreateEventA(NULL, TRUE, FALSE, NULL);
  bool held = false;
  ~Cycle() override { CloseHandle(go); }

  // The next read of 0x2F (a reading's first byte, or a command's check)
  // stops until `go` is set; `held` says it has.
  void HoldTheNextReading() {
    held = false;
    ec.on_data_read = [this](int reg, uint8_t&) {
      if (reg == 0x2F && !held) {
        held = true;
        WaitForSingleObject(go, 5000);
      }
      return true;
    };
  }

  // Lets the reads started so far finish.
  void Settle(MainDialog& d) {
    Pump(d, 300, [&] { return !d.EcBusy(); });
  }

  static bool Checked(MainDialog& d, int id) { return ButtonChecked(d.window, id); }
  static std::string Text(MainDialog& d, int id) { return ControlText(d.window, id); }
};

TEST_F(Cycle, StartsInTheModeTheSettingsAndTheFirstReadingGive) {
  struct {
    const char* ini;
    uint8_t fan;
    bool dead;
    int checked;  // control, or 0 for none
    const char* manual;
    bool enabled;
    bool read_at_construction;
  } cases[] = {
      {"active=2\n", 0x80, false, IDC_MODE_SMART, "7", true, false},
      {"active=1\n", 0x80, false, IDC_MODE_BIOS, "7", true, true},
      {"active=1\n", 0x03, false, IDC_MODE_MANUAL, "3", true, true},
      {"active=1\n", 0x45, false, IDC_MODE_MANUAL, "5", true, true},
      {"active=0\n", 0x80, false, IDC_MODE_BIOS, "7", false, true},
      {"active=1\n", 0x80, true, 0, "7", true, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + " fan " + std::to_string(c.fan));
    Ini(c.ini);
    ec.regs[0x2F] = c.fan;
    dead = c.dead;
    ec.log.clear();
    MainDialog d(app_instance);
    ASSERT_TRUE(d.window != NULL);
    EXPECT_EQ(c.read_at_construction, !ec.log.empty());
    for (int id : {IDC_MODE_BIOS, IDC_MODE_SMART, IDC_MODE_MANUAL})
      EXPECT_EQ(id == c.checked, Checked(d, id)) << id;
    EXPECT_EQ(c.manual, Text(d, IDC_MANUAL_LEVEL));
    for (int id : {IDC_MODE_BIOS, IDC_MODE_SMART, IDC_MODE_MANUAL, IDC_MANUAL_LEVEL})
      EXPECT_EQ(c.enabled, IsWindowEnabled(GetDlgItem(d.window, id)) != 0) << id;
    EXPECT_EQ(ModeBios, d.previous_mode);
    char caption[128] = "";
    GetWindowTextA(d.window, caption, sizeof caption);
    EXPECT_STREQ("Thinkpad T43 Quorvel V0.18", caption);
    EXPECT_STREQ("Thinkpad T43 Quorvel V0.18", d.title);
    EXPECT_TRUE(IsWindowVisible(d.window));
    Settle(d);
  }
}

TEST_F(Cycle, RequestsOfTheConstructionLeadToOneRead) {
  Ini("active=0\n");
  MainDialog d(app_instance);
  EXPECT_EQ(2, fan_reads);  // the reading that chose the mode
  Pump(d, 3000, [&] { return fan_reads >= 4 && !d.EcBusy(); });
  Pump(d, 500);
  EXPECT_EQ(4, fan_reads);
  EXPECT_FALSE(d.EcBusy());
  EXPECT_EQ("0x80 (BIOS 控制)", Text(d, IDC_FAN_STATE));
}

TEST_F(Cycle, RequestsDuringAReadAreDropped) {
  Ini("active=0\ncycle=60\n");
  MainDialog d(app_instance);
  int starts = 0;
  ec.on_data_read = [&](int reg, uint8_t&) {
    if (reg == 0x2F && ++fan_reads % 2 == 1) {
      starts++;
      WaitForSingleObject(go, 5000);  // the read hangs until released
    }
    return true;
  };
  fan_reads = 0;
  Pump(d, 100);
  ASSERT_EQ(EC_JOB_READING, d.ec_job);
  for (int i = 0; i < 3; i++) PostMessageA(d.window, WMU_READ, 0, 0);
  PostMessageA(d.window, WM_TIMER, TIMER_CYCLE, 0);
  Pump(d, 200);
  EXPECT_EQ(EC_JOB_READING, d.ec_job);
  EXPECT_EQ(0, d.read_wanted);
  SetEvent(go);
  Settle(d);
  Pump(d, 200);
  EXPECT_EQ(1, starts);
  EXPECT_FALSE(d.EcBusy());
}

// The register transactions of one pass, in their order.
std::vector<std::string> Pass() {
  std::vector<std::string> t = {"r2f", "r84", "r85"};
  for (int i = 0; i < SENSOR_COUNT; i++) t.push_back(FakePorts::Hex((unsigned)sensor_map[i].reg));
  for (size_t i = 3; i < t.size(); i++) t[i] = "r" + t[i];
  return t;
}

std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A command asked while a reading runs waits for it and then runs whole: on
// the ports the reading's two passes, the write and its read-back, then the
// reading that the command asks for, never one inside another. The held
// reading is looked at only after the command has finished.
TEST_F(Cycle, AReadingAndACommandAskedTogetherNeverInterleave) {
  Ini("active=1\ncycle=60\nfanbeep=0 0\n");
  ec.regs[0x2F] = 0x03;
  MainDialog d(app_instance);
  Settle(d);
  ASSERT_TRUE(Checked(d, IDC_MODE_MANUAL));
  HoldTheNextReading();
  ec.Forget();
  PostMessageA(d.window, WMU_READ, 0, 0);
  ASSERT_TRUE(Pump(d, 3000, [&] { return held; }));
  // At the same moment: the command, and more readings that are dropped.
  SetDlgItemTextA(d.window, IDC_MANUAL_LEVEL, "5");
  d.CommandFan("Manual", 0x05, 0);
  PostMessageA(d.window, WMU_READ, 0, 0);
  Pump(d, 100);
  EXPECT_EQ(1, d.command_count) << "the command waits for the reading";
  SetEvent(go);
  Pump(d, 3000, [&] { return !d.EcBusy() && d.worker.Idle(); });
  Pump(d, 200);
  std::vector<std::string> command = {"w2f=05", "r2f"};
  EXPECT_EQ(Then(Then(Then(Pass(), Pass()), command), Then(Pass(), Pass())), ec.transactions);
  // No byte of another transaction between a write command and its value.
  for (size_t i = 0; i < ec.log.size(); i++) {
    if (ec.log[i] != "w66=81") continue;
    ASSERT_LT(i + 2, ec.log.size());
    std::vector<std::string> writes;
    for (size_t j = i + 1; j < ec.log.size() && writes.size() < 3; j++)
      if (ec.log[j][0] == 'w') writes.push_back(ec.log[j]);
    EXPECT_EQ((std::vector<std::string>{"w62=2f", "w62=05", "w66=80"}), writes);
  }
  EXPECT_EQ(0x05, ec.regs[0x2F]);
  EXPECT_EQ("0x05 (风扇级别 5, 非 Bios)", Text(d, IDC_FAN_STATE));
}

// The exit asked during a reading gives that reading up, as the end of the
// session does, without holding the window: behind a slow EC the whole
// reading would keep the hand-back waiting. A second exit meanwhile adds
// nothing; the hand-back runs once, and the reading given up is neither
// evaluated nor counted as a failed one.
TEST_F(Cycle, AnExitCancelsTheReadingUnderWayAndHandsBackOnce) {
  Ini("active=1\ncycle=60\nfanbeep=0 0\n");
  ec.regs[0x2F] = 0x03;
  MainDialog d(app_instance);
  Settle(d);
  HoldTheNextReading();
  // Manual level 5 asked: the held reading's evaluation would command it.
  SetDlgItemTextA(d.window, IDC_MANUAL_LEVEL, "5");
  ASSERT_TRUE(Pump(d, 3000, [&] { return held; }));
  ec.Forget();
  PostMessageA(d.window, WM_COMMAND, IDM_EXIT, 0);
  PostMessageA(d.window, WM_COMMAND, IDM_EXIT, 0);
  Pump(d, 200);
  EXPECT_EQ(0, quits);
  EXPECT_EQ(1, d.exit_pending);
  EXPECT_EQ(1, d.command_count);
  SetEvent(go);
  EXPECT_TRUE(Pump(d, 3000, [&] { return quits > 0; }));
  EXPECT_EQ(1, quits);
  Pump(d, 200);
  // The byte in hand when the exit came, then no other transaction of the
  // reading: its next wait sees the cancel.
  EXPECT_EQ((std::vector<std::string>{"r2f", "w2f=80", "r2f"}), ec.transactions)
      << "one hand-back, the reading given up";
  EXPECT_EQ(0, ec_cancel) << "the EC's waits work again";
  EXPECT_EQ(0, d.exit_cancel);
  const std::string exit = "关闭时: 设置风扇控制到 0x80, 结果: OK";
  EXPECT_EQ(1, CountOf(LogFile(), exit));
  EXPECT_EQ(0, CountOf(LogFile(), "Manual: ")) << "the reading given up is not evaluated";
  EXPECT_EQ(0, CountOf(LogFile(), "Warning: Can't read Status"));
  EXPECT_EQ(0, d.read_errors);
}

void RecordedBeep(uint32_t frequency, uint32_t duration);
DWORD sound_thread = 0;
int sounds_off_thread = 0, sounds_on_thread = 0;
void RecordedBeep(uint32_t frequency, uint32_t duration) {
  (GetCurrentThreadId() == sound_thread ? sounds_on_thread : sounds_off_thread)++;
  FakePorts::Beep(frequency, duration);
}

// The announcement and the alarm of a refused command play on the EC
// thread, in order; the window thread asks and goes on.
TEST_F(Cycle, TheAlarmPlaysOffTheWindowThread) {
  Ini("active=1\ncycle=60\n");
  ec.regs[0x2F] = 0x03;
  MainDialog d(app_instance);
  Settle(d);
  sound_thread = GetCurrentThreadId();
  sounds_off_thread = sounds_on_thread = 0;
  beep_tone = RecordedBeep;
  ec.refuse_fan_write = true;
  ec.Forget();
  d.CommandFan("Manual", 0x05, 1);
  EXPECT_EQ(0, sounds_on_thread);
  Pump(d, 3000, [&] { return !d.EcBusy() && d.worker.Idle(); });
  EXPECT_EQ(0, sounds_on_thread);
  EXPECT_EQ(4, sounds_off_thread);
  EXPECT_EQ((std::vector<std::string>{"beep 440/50", "beep 880/300", "sleep 200", "beep 880/300",
                                      "sleep 200", "beep 880/300"}),
            ec.sounds);
  EXPECT_EQ(0, d.fan_result);
}

TEST_F(Cycle, ReadErrorLimitHandsTheFanBackAndEnds) {
  Ini("active=1\ncycle=1\nMaxReadErrors=2\n");
  fail_temps = true;
  MainDialog d(app_instance);
  ec.regs[0x2F] = 0x03;
  EXPECT_TRUE(Pump(d, 8000, [&] { return quits > 0; }));
  EXPECT_EQ(2u, quit_wparam);
  std::string log = LogFile();
  size_t first_command = log.find("Max. Errors: 设置风扇控制到 0x80, 结果: OK");
  ASSERT_NE(std::string::npos, first_command) << log;
  EXPECT_EQ(3, Count(log.substr(0, first_command), "Warning: Can't read Status"));
  EXPECT_EQ(1, Count(log, "关闭时: 设置风扇控制到 0x80, 结果: OK"));
  EXPECT_TRUE(Checked(d, IDC_MODE_BIOS));
  EXPECT_EQ(0x80, ec.regs[0x2F]);
}

// The fan register answers while no reading verifies, and closing only
// minimizes: the hand-back's own read-back asks for a reading at once.
TEST_F(Cycle, ReadErrorLimitHandsBackOnceUntilAReadingVerifies) {
  Ini("active=1\ncycle=1\nMaxReadErrors=1\nMinimizeToSysTray=1\nMinimizeOnClose=1\n");
  const char limit[] = "Max. Errors: 设置风扇控制到 0x80, 结果: OK";
  const char quiet[] = "Max. Errors: the fan stays with the BIOS until a reading succeeds";
  fail_temps = true;
  MainDialog d(app_instance);
  ec.regs[0x2F] = 0x03;
  ASSERT_TRUE(Pump(d, 8000, [&] { return Count(LogFile(), "Warning: Can't read Status") >= 5; }));
  std::string log = LogFile();
  EXPECT_EQ(1, Count(log, limit)) << log;
  EXPECT_EQ(1, Count(log, quiet)) << log;
  size_t next = log.find("\r\n", log.find(limit)) + 2;
  EXPECT_EQ(log.find("] ", next) + 2, log.find(quiet)) << "the line right after the hand-back";
  EXPECT_EQ(0, quits);
  EXPECT_TRUE(Checked(d, IDC_MODE_BIOS));
  EXPECT_EQ(0x80, ec.regs[0x2F]);

  // A verified reading, then failures again: the limit acts once more.
  fail_temps = false;
  ASSERT_TRUE(Pump(d, 4000, [&] { return d.read_errors == 0 && !d.EcBusy() && d.worker.Idle(); }));
  fail_temps = true;
  EXPECT_TRUE(Pump(d, 6000, [&] { return Count(LogFile(), limit) >= 2; })) << LogFile();
  Pump(d, 1500);
  EXPECT_EQ(2, Count(LogFile(), limit));
  EXPECT_EQ(2, Count(LogFile(), quiet));
  EXPECT_EQ(0, quits);
  Settle(d);
}

TEST_F(Cycle, DeadEcKeepsTheProgramRunningAndWarning) {
  Ini("active=1\ncycle=1\nMaxReadErrors=1\n");
  dead = true;
  MainDialog d(app_instance);
  Pump(d, 3500);
  EXPECT_EQ(0, quits);
  std::string log = LogFile();
  EXPECT_GE(Count(log, "Warning: Can't read Status"), 3);
  EXPECT_GE(Count(log, "Max. Errors: 设置风扇控制到 0x80, 结果: 无法设定风扇状态!!!!"), 2);
  Settle(d);
}

TEST_F(Cycle, CloseRunsTheExitCommandUnlessItMinimizes) {
  struct {
    const char* ini;
    bool quits, minimized;
  } cases[] = {
      {"active=0\n", true, false},
      {"active=0\nMinimizeOnClose=1\n", true, false},
      {"active=0\nMinimizeOnClose=1\nMinimizeToSysTray=1\n", false, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.ini);
    Ini(c.ini);
    quits = 0;
    MainDialog d(app_instance);
    Settle(d);
    int writes = ec.writes;
    SendMessageA(d.window, WM_CLOSE, 0, 0);
    Pump(d, c.quits ? 3000 : 300, [&] { return quits > 0; });
    EXPECT_EQ(c.quits ? 1 : 0, quits);
    EXPECT_EQ(c.minimized, d.WindowIsMinimized());
    EXPECT_EQ(writes, ec.writes) << "passive: the EC is never written";
  }
}

// A reading the timer asks while the exit's hand-back runs never starts: the
// teardown would wait for it, the window unanswered, the EC read after the
// hand-back.
TEST_F(Cycle, NoReadingStartsOnceTheExitHandedBack) {
  Ini("active=1\ncycle=60\nfanbeep=0 0\n");
  ec.regs[0x2F] = 0x03;
  MainDialog d(app_instance);
  Settle(d);
  HoldTheNextReading();  // the hand-back's check of 0x2F
  ec.Forget();
  PostMessageA(d.window, WM_COMMAND, IDM_EXIT, 0);
  ASSERT_TRUE(Pump(d, 3000, [&] { return held; }));
  PostMessageA(d.window, WMU_READ, 0, 0);
  Pump(d, 100);
  EXPECT_EQ(1, d.read_wanted);
  SetEvent(go);
  EXPECT_TRUE(Pump(d, 3000, [&] { return quits > 0; }));
  Pump(d, 300);
  EXPECT_EQ((std::vector<std::string>{"w2f=80", "r2f"}), ec.transactions);
  EXPECT_EQ(EC_JOB_NONE, d.ec_job);
  EXPECT_TRUE(d.worker.Idle());
}

TEST_F(Cycle, ExitInActiveOperationHandsTheFanBackFirst) {
  Ini("active=1\ncycle=60\n");
  ec.regs[0x2F] = 0x03;
  MainDialog d(app_instance);
  Settle(d);
  // The EC keeps level 3 whatever is written: the exit must not proceed.
  bool refuse = true;
  ec.on_data_read = [&](int reg, uint8_t& v) {
    if (reg == 0x2F && refuse) v = 0x03;
    return true;
  };
  PostMessageA(d.window, WM_COMMAND, IDM_EXIT, 0);
  Pump(d, 300);
  EXPECT_EQ(0, quits);
  EXPECT_EQ(0, d.fan_locked);
  refuse = false;
  PostMessageA(d.window, WM_COMMAND, IDM_EXIT, 0);
  Pump(d, 3000, [&] { return quits > 0; });
  std::string log = LogFile();
  EXPECT_EQ(1, quits) << log;
  EXPECT_EQ(0x80, ec.regs[0x2F]);
  EXPECT_EQ(1, Count(log, "关闭时: 设置风扇控制到 0x80, 结果: 无法设定风扇状态!!!!"));
  EXPECT_EQ(1, Count(log, "关闭时: 设置风扇控制到 0x80, 结果: OK"));
}

TEST_F(Cycle, EscapeAndEnterDoNothing) {
  Ini("active=0\n");
  MainDialog d(app_instance);
  Settle(d);
  HWND edit = GetDlgItem(d.window, IDC_MANUAL_LEVEL);
  for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    PostMessageA(edit, WM_KEYDOWN, key, 0);
    PostMessageA(d.window, WM_COMMAND, key == VK_ESCAPE ? IDCANCEL : IDOK, 0);
  }
  Pump(d, 200);
  EXPECT_EQ(0, quits);
  EXPECT_TRUE(IsWindowVisible(d.window));
  EXPECT_FALSE(d.WindowIsMinimized());
}

TEST_F(Cycle, TrayMenuModeCommandsOnlySetTheButtons) {
  Ini("active=1\ncycle=60\n");
  MainDialog d(app_instance);
  Settle(d);
  int reads = fan_reads;
  SendMessageA(d.window, WM_COMMAND, IDM_MODE_SMART, 0);
  EXPECT_TRUE(Checked(d, IDC_MODE_SMART));
  EXPECT_FALSE(Checked(d, IDC_MODE_BIOS));
  Pump(d, 300);
  EXPECT_EQ(reads, fan_reads);
  // A click on a button starts a read at once.
  SendMessageA(d.window, WM_COMMAND, MAKEWPARAM(IDC_MODE_BIOS, BN_CLICKED), 0);
  Pump(d, 3000, [&] { return fan_reads > reads; });
  EXPECT_GT(fan_reads, reads);
}

TEST_F(Cycle, CaptionFollowsTheMinimizedState) {
  Ini("active=0\ncycle=60\n");
  MainDialog d(app_instance);
  Settle(d);
  snprintf(d.short_status, sizeof d.short_status, "%s", "58℃ 默认风扇");
  ShowWindow(d.window, SW_MINIMIZE);
  Pump(d, 700);
  char caption[128] = "";
  GetWindowTextA(d.window, caption, sizeof caption);
  EXPECT_STREQ("58℃ 默认风扇", caption);
  EXPECT_STREQ(caption, d.shown_title);
  ShowWindow(d.window, SW_RESTORE);
  Pump(d, 700);
  GetWindowTextA(d.window, caption, sizeof caption);
  EXPECT_STREQ("Thinkpad T43 Quorvel V0.18", caption);
}

TEST_F(Cycle, StartedMinimizedWithoutASampleKeepsTheTitle) {
  Ini("active=0\nStartMinimized=1\n");
  dead = true;
  MainDialog d(app_instance);
  Pump(d, 700);
  EXPECT_TRUE(d.WindowIsMinimized());
  char caption[128] = "";
  GetWindowTextA(d.window, caption, sizeof caption);
  EXPECT_STREQ("Thinkpad T43 Quorvel V0.18", caption);
  Settle(d);
}

struct ShellCall {
  DWORD message, flags;
  std::string tip;
};
std::vector<ShellCall> shell_calls;
BOOL WINAPI RecordShell(DWORD message, PNOTIFYICONDATAA data) {
  shell_calls.push_back({message, data->uFlags, data->szTip});
  return TRUE;
}

TEST_F(Cycle, TrayFollowsTheModeAndTheHighestTemperature) {
  shell_notify_icon = RecordShell;
  const int kNoSample = -1000;
  struct {
    const char* levels;
    int mode;
    int max_temp;
    int icon;
  } cases[] = {
      {"50 55 60", ModeBios, 90, IDI_TRAY_BIOS},
      {"50 55 60", ModeSmart, 49, IDI_TRAY_LEVEL0},
      {"50 55 60", ModeSmart, 50, IDI_TRAY_LEVEL1},
      {"50 55 60", ModeManual, 55, IDI_TRAY_LEVEL2},
      {"50 55 60", ModeNone, 60, IDI_TRAY_LEVEL3},
      {"60 55 50", ModeSmart, 57, IDI_TRAY_LEVEL3},
      {"60 55 50", ModeSmart, 52, IDI_TRAY_LEVEL3},
      {"60 55 50", ModeSmart, 49, IDI_TRAY_LEVEL0},
      // Before any sample the highest temperature starts at 0.
      {"50 55 60", ModeSmart, kNoSample, IDI_TRAY_LEVEL0},
      {"-5 55 60", ModeSmart, kNoSample, IDI_TRAY_LEVEL1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.levels) + " mode " + std::to_string(c.mode) + " at " +
                 std::to_string(c.max_temp));
    Ini((std::string("active=1\ncycle=60\nMinimizeToSysTray=1\niconlevels=") + c.levels + "\n")
            .c_str());
    dead = true;  // no sample: the test sets what the refresh reads
    shell_calls.clear();
    MainDialog d(app_instance);
    ASSERT_TRUE(d.tray != NULL);
    EXPECT_FALSE(IsWindowVisible(d.window));
    ASSERT_FALSE(shell_calls.empty());
    EXPECT_EQ((DWORD)NIM_ADD, shell_calls[0].message);
    EXPECT_EQ("Thinkpad Quorvel", shell_calls[0].tip);
    d.ModeToRadios(c.mode);
    if (c.max_temp != kNoSample) d.max_temp = c.max_temp;
    Pump(d, 3000, [&] { return d.shown_icon != -1; });
    EXPECT_EQ(c.icon, d.shown_icon);
    EXPECT_EQ(c.icon, d.tray->icon_resource);
    // Before any sample the tip becomes the empty short status.
    bool empty_tip_sent = false;
    for (auto& call : shell_calls)
      if (call.message == NIM_MODIFY && (call.flags & NIF_TIP) && call.tip.empty())
        empty_tip_sent = true;
    EXPECT_TRUE(empty_tip_sent);
    Settle(d);
  }
  shell_notify_icon = Shell_NotifyIconA;
}

TEST_F(Cycle, CycleOfZeroOrLessReadsOncePerSecond) {
  for (const char* ini : {"active=0\ncycle=0\n", "active=0\ncycle=-5\n"}) {
    SCOPED_TRACE(ini);
    Ini(ini);
    fan_reads = 0;
    MainDialog d(app_instance);
    Pump(d, 3300);
    int readings = fan_reads / 2 - 1;  // the first one chose the mode
    // The construction's read, then one a second: never a tight loop.
    EXPECT_GE(readings, 2);
    EXPECT_LE(readings, 5);
    Settle(d);
  }
}

}  // namespace
