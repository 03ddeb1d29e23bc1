// The real program from its start: the first mode in each way it can be
// chosen, watch-only operation, a driver that cannot start and why, a build
// folder as the working directory, the tray icon's clicks and menu, the one
// copy's name held by another program, and two copies started together.
#include "core/maindialog.h"
#include "res/resource.h"
#include "tests/e2e/program_run.h"
#include "tests/ec/winio_box_texts.h"
#include "tests/support/scratch.h"

#include <utility>

namespace {

using StartTest = ProgramRun;

struct StartCase {
  const char* name;
  const char* settings;
  const char* scene;
  int mode;  // 1 BIOS, 2 smart, 3 manual
  const char* manual_level;
};

TEST_F(StartTest, FirstModeFromTheSettingAndTheFirstReading) {
  const StartCase cases[] = {
      {"regulating EC", "active=1\ncycle=1\nfanbeep=0 0\n", "fan = 0x80\nload = 10\n", 1, "7"},
      {"fan at level 3", "active=1\ncycle=1\nfanbeep=0 0\n", "fan = 0x03\nload = 10\n", 3, "3"},
      // An EC that never takes a byte: no reading can be completed, so smart
      // mode must have come from the setting alone.
      {"smart by setting", "active=2\ncycle=1\nfanbeep=0 0\n",
       "fan = 0x80\nload = 10\nfault_ibf_stuck = on\n", 2, "7"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Prepare(c.settings, c.scene);
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(WaitWindow(15000));
    SimEcState first = Snap();
    EXPECT_EQ(c.mode, CheckedMode());
    EXPECT_EQ(c.manual_level, Text(IDC_MANUAL_LEVEL));
    for (int id : {IDC_MODE_BIOS, IDC_MODE_SMART, IDC_MODE_MANUAL, IDC_MANUAL_LEVEL})
      EXPECT_TRUE(Enabled(id)) << id;
    if (c.mode == 2) {
      // A reading at construction would have polled for three seconds
      // (three attempts into a one-second time-out) before the window showed.
      EXPECT_EQ(0u, first.counters.read_transactions);
      EXPECT_LT(first.counters.status_reads, 100u);
      continue;
    }
    // Three more readings: the mode in force wants nothing changed.
    ASSERT_TRUE(WaitReads(3 * 30, 10000));
    EXPECT_EQ(0u, Snap().counters.fan_writes);
    EXPECT_EQ(c.mode, CheckedMode());
  }
}

TEST_F(StartTest, WatchOnlyNeverWritesTheEc) {
  Prepare("active=0\ncycle=1\nfanbeep=0 0\n", "fan = 0x80\nload = 10\n");
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  EXPECT_EQ(1, CheckedMode());
  for (int id : {IDC_MODE_BIOS, IDC_MODE_SMART, IDC_MODE_MANUAL, IDC_MANUAL_LEVEL})
    EXPECT_FALSE(Enabled(id)) << id;
  ASSERT_TRUE(WaitReads(4 * 30, 15000));
  EXPECT_NE(std::string::npos, Text(IDC_STATUS).find("0x80")) << Text(IDC_STATUS);

  // Someone else takes the fan: BIOS mode would hand it back, but may not.
  ASSERT_EQ(1, sim_.SetRegister(0x2F, 0x03));
  const std::string ignored = "模式切换: 设置风扇控制到 0x80, 结果: 命令已忽略 (被动模式)";
  ASSERT_TRUE(WaitCommand(ignored, 1, 5000)) << Text(IDC_LAST_COMMAND);
  // Once a cycle, not a reading on the heels of every refused command.
  int before = Count(Log(), ignored);
  Sleep(3000);
  int during = Count(Log(), ignored) - before;
  EXPECT_GE(during, 1);
  EXPECT_LE(during, 5);

  ASSERT_TRUE(Post(WM_CLOSE, 0, 0));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(5000, &code));
  EXPECT_EQ(0u, code);
  SimEcState end = Snap();
  EXPECT_EQ(0u, end.counters.fan_writes);
  EXPECT_EQ(0u, end.counters.write_transactions);
  EXPECT_EQ(0x03, end.regs[0x2F]);
  EXPECT_EQ(1u, end.counters.shutdown_calls);
}

// The system's own text for `error`, as the program asks for it.
std::string SystemText(DWORD error) {
  char text[512] = "";
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0,
                      text, sizeof text, NULL))
    return "";
  std::string s = text;
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

// One failed step as the box tells it: the step, the error with the
// system's text, and the advice on its own line when there is one.
std::string StepLines(const std::string& step, DWORD error, const char* advice) {
  char reason[64];
  snprintf(reason, sizeof reason, ", Windows 错误 %lu", error);
  std::string lines = step + reason;
  std::string system_text = SystemText(error);
  if (!system_text.empty()) lines += ": " + system_text;
  if (advice) lines = lines + "\r\n" + advice;
  return lines;
}

// Starts the prepared program, which shows only its box, saying `expected`;
// once it is clicked away the program has ended with exit code 1, written
// nothing and read no port.
void ExpectOnlyTheBox(ProgramRun& run, const std::string& expected, uint32_t init_calls) {
  ASSERT_TRUE(run.Launch());
  HWND box = NULL;
  ASSERT_TRUE(
      run.WaitFor([&] { return (box = run.FindOwnWindow("#32770", "Quorvel")) != NULL; }, 15000));
  run.window_ = box;
  EXPECT_EQ(expected, run.Text(0xFFFF));  // the message box's text control
  EXPECT_EQ(NULL, run.WaitWindow(0, false));
  DWORD code = 99;
  ASSERT_TRUE(run.DismissBox(box, &code));
  EXPECT_EQ(1u, code);
  EXPECT_FALSE(run.LogExists(run.dir_));
  SimEcState s = run.Snap();
  EXPECT_EQ(init_calls, s.counters.init_calls);
  EXPECT_EQ(0u, s.counters.status_reads);
}

TEST_F(StartTest, WithoutAWorkingDriverOnlyAMessageBoxThatSaysWhyAndExitCode1) {
  using namespace box_text;
  const char kStart[] = "WinIo.dll 的 InitializeWinIo 失败";
  struct Case {
    const char* name;
    int layout;
    const char* scene;
    const char* step;
    DWORD error;
    const char* advice;  // none: the number alone
  } cases[] = {
      // No WinIo.dll and no PawnIO: the box of both, below.
      {"an export missing", kPartialDriver, "load = 10\n", "WinIo.dll 缺少导出函数 SetPortVal",
       ERROR_PROC_NOT_FOUND, kNotTheDriver},
      {"driver refuses to start", kPlain, "load = 10\nfault_init_fail = on\n", kStart,
       ERROR_INVALID_FUNCTION, nullptr},
      {"not administrator", kPlain, "fault_init_fail = 5\n", kStart, 5, kAdmin},
      {"driver blocked", kPlain, "fault_init_fail = 1275\n", kStart, 1275, kBlocked},
      {"signature refused", kPlain, "fault_init_fail = 577\n", kStart, 577, kBlocked},
      {"anti-virus", kPlain, "fault_init_fail = 225\n", kStart, 225, kBlocked},
      {"service marked for deletion", kPlain, "fault_init_fail = 1072\n", kStart, 1072, kRestart},
      {"no .sys file", kPlain, "fault_init_fail = 2\n", kStart, 2, kNoSys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Prepare("active=1\ncycle=1\nfanbeep=0 0\n", c.scene, c.layout);
    ExpectOnlyTheBox(*this, kHead + StepLines(c.step, c.error, c.advice),
                     c.layout == kPlain ? 1u : 0u);
  }
}

// Over PawnIO each step that can fail says which in the same box, and with
// Driver=auto and neither driver there the box speaks of both.
TEST_F(StartTest, OverPawnIoEachFailedStepSaysWhyAndExitCode1) {
  using namespace box_text;
  const std::string kNoWinIo = "程序文件夹中没有 WinIo.dll 或 WinIo32.dll";
  struct Case {
    const char* name;
    bool device;  // the simulated device runs
    int layout;
    const char* driver;  // the Driver setting's line
    std::string step;
    DWORD error;
    const char* advice;
    bool then_winio;  // the WinIo lines follow
  } cases[] = {
      {"not installed", false, kNoDriver, "Driver=pawnio\n", kPawnNoDevice, ERROR_FILE_NOT_FOUND,
       kPawnNotInstalled, false},
      {"no module file", true, kNoModule, "", "程序文件夹中没有 LpcACPIEC.bin",
       ERROR_FILE_NOT_FOUND, kPawnModule, false},
      {"module file too large", true, kLargeModule, "",
       "LpcACPIEC.bin 过大 (262145 字节, 最多 262144 字节)", ERROR_FILE_TOO_LARGE, kPawnModule,
       false},
      {"module refused", true, kBadModule, "", "PawnIO 拒绝加载 LpcACPIEC.bin",
       577 /* ERROR_INVALID_IMAGE_HASH */, kPawnRefused, false},
      {"auto, neither there", false, kNoDriver, "", kPawnNoDevice, ERROR_FILE_NOT_FOUND,
       kPawnNotInstalled, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.device) UseBackend(kPawnIo);
    std::string settings = std::string("active=1\ncycle=1\nfanbeep=0 0\n") + c.driver;
    Prepare(settings.c_str(), "load = 10\n", c.layout);
    std::string expected = kHead + StepLines(c.step, c.error, c.advice);
    if (c.then_winio) expected += "\r\n" + StepLines(kNoWinIo, ERROR_MOD_NOT_FOUND, kNoDll);
    ExpectOnlyTheBox(*this, expected, 0);
  }
}

// The Driver setting picks the backend; the settings echo names the one in
// use, and a word it does not know is said and leaves the choice to auto.
TEST_F(StartTest, TheDriverSettingChoosesTheBackendAndTheEchoSaysWhich) {
  struct Case {
    const char* name;
    bool device;  // the simulated device runs, WinIo.dll beside the program too
    const char* driver;
    const char* echo;
    const char* note;  // a line about the setting, or none
  } cases[] = {
      {"auto takes PawnIO", true, "", "  端口驱动= auto (PawnIO)", nullptr},
      {"auto without PawnIO takes WinIo", false, "Driver=auto\n", "  端口驱动= auto (WinIo)",
       nullptr},
      {"winio though PawnIO is there", true, "Driver=winio\n", "  端口驱动= winio (WinIo)",
       nullptr},
      {"pawnio, any case", true, "driver=PawnIO\n", "  端口驱动= pawnio (PawnIO)", nullptr},
      {"a word it does not know", true, "Driver=yes\n", "  端口驱动= auto (PawnIO)",
       "  quorvel.ini 第 4 行: 端口驱动只能是 auto, winio 或 pawnio, 未使用: Driver=yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.device) UseBackend(kPawnIo, true);
    std::string settings = std::string("active=1\ncycle=1\nfanbeep=0 0\n") + c.driver;
    Prepare(settings.c_str(), "fan = 0x03\nload = 10\n");
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(WaitWindow(15000));
    ASSERT_TRUE(WaitFor([&] { return !Text(IDC_STATUS).empty(); }, 10000));
    ASSERT_TRUE(Post(WM_CLOSE, 0, 0));
    DWORD code = 99;
    ASSERT_TRUE(WaitExit(10000, &code));
    EXPECT_EQ(0u, code);
    std::string log = Log();
    EXPECT_EQ(1, Count(log, std::string(c.echo) + "\r\n")) << log;
    EXPECT_EQ(1, Count(log, "端口驱动= ")) << log;
    if (c.note) {
      EXPECT_EQ(1, Count(log, std::string(c.note) + "\r\n")) << log;
    }
    SimEcState end = Snap();
    EXPECT_EQ(1u, end.counters.init_calls);
    EXPECT_EQ(1u, end.counters.shutdown_calls);
    EXPECT_EQ(0x80, end.regs[0x2F]);
  }
}

TEST_F(StartTest, FromADebugFolderTheFilesAreTheFolderAbove) {
  Prepare("active=2\ncycle=1\nfanbeep=0 0\n", "fan = 0x80\nload = 10\n", kDebugFolder);
  WriteText(exe_dir_ + "\\quorvel.ini", "active=0\n");  // must not be the one read
  PinTemps(40);
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  EXPECT_EQ(2, CheckedMode());
  EXPECT_TRUE(Enabled(IDC_MODE_SMART));
  // Smart mode takes the fan from the EC firmware: level 0 at 40 degrees.
  ASSERT_TRUE(WaitFor([&] { return Fan() == 0x00; }, 10000));
  ASSERT_TRUE(Post(WM_CLOSE, 0, 0));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(10000, &code));
  EXPECT_EQ(0u, code);
  std::string log = Log();
  EXPECT_EQ(1, Count(log, "  激活= 2, 周期= 1, 风扇滴声= 0 0, 最大读取错误= 10\r\n")) << log;
  EXPECT_EQ(1, Count(log, "智能: 设置风扇控制到 0x00, 结果: OK\r\n")) << log;
  EXPECT_FALSE(LogExists(exe_dir_));
}

// Started from a shortcut whose working folder is elsewhere: the settings
// beside the program are read and the log goes beside them, and the log
// says so; a working folder with settings of its own keeps them and the log.
TEST_F(StartTest, SettingsBesideTheProgramWhenTheWorkingFolderHasNone) {
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "the working folder has settings" : "only the program's folder has");
    TearDown();
    SetUp();
    Prepare("active=2\ncycle=1\nfanbeep=0 0\n", "fan = 0x80\nload = 10\n", kElsewhere);
    if (own) WriteText(work_dir_ + "\\quorvel.ini", "active=0\ncycle=1\n");
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(WaitWindow(15000));
    EXPECT_EQ(own ? 1 : 2, CheckedMode());
    ASSERT_TRUE(Post(WM_CLOSE, 0, 0));
    DWORD code = 99;
    ASSERT_TRUE(WaitExit(10000, &code));
    EXPECT_EQ(0u, code);
    std::string beside = Log(), work = ReadWholeFile(work_dir_ + "\\quorvel.log");
    if (own) {
      EXPECT_FALSE(LogExists(exe_dir_));
      EXPECT_EQ(1, Count(work, "  激活= 0, 周期= 1, 风扇滴声= 440 50, 最大读取错误= 10\r\n"))
          << work;
      EXPECT_EQ(0, Count(work, "程序文件夹")) << work;
      continue;
    }
    EXPECT_FALSE(LogExists(work_dir_));
    EXPECT_EQ(1, Count(beside, "  激活= 2, 周期= 1, 风扇滴声= 0 0, 最大读取错误= 10\r\n"))
        << beside;
    std::string said = "  quorvel.ini 和 quorvel.log 在程序文件夹中: " + exe_dir_ +
                       " (工作文件夹中没有 quorvel.ini)\r\n";
    EXPECT_EQ(1, Count(beside, said)) << beside;
  }
}

// The menu's levels too: the one picked by keys is manual mode at that
// level, written at once, long before the next cycle's reading.
TEST_F(StartTest, TrayIconShowsTheHiddenWindowItsMenuSetsALevelAndEnds) {
  Prepare("active=1\ncycle=60\nfanbeep=0 0\nMinimizeToSysTray=1\n", "fan = 0x80\nload = 10\n");
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000, false));
  ASSERT_TRUE(WaitFor([&] { return !Text(IDC_STATUS).empty(); }, 10000));  // a sample shown
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_EQ(1, CheckedMode());

  ASSERT_TRUE(Post(WMU_TRAY, TRAY_ICON_ID, WM_LBUTTONDBLCLK));
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(window_) != 0; }, 5000));

  auto open_menu = [&] {
    HWND menu = NULL;
    if (Post(WMU_TRAY, TRAY_ICON_ID, WM_RBUTTONDOWN))
      WaitFor([&] { return (menu = FindOwnWindow("#32768", nullptr)) != NULL; }, 5000);
    return menu;
  };
  HWND menu = open_menu();
  ASSERT_TRUE(menu != NULL);
  // From no selection, down lands on the first item (BIOS); the eighth is
  // level 5.
  for (int i = 0; i < 8; i++) PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(WaitFor([&] { return Fan() == 0x05; }, 10000));
  EXPECT_EQ(3, CheckedMode());
  EXPECT_EQ("5", Text(IDC_MANUAL_LEVEL));
  EXPECT_TRUE(WaitCommand("Manual: 设置风扇控制到 0x05, 结果: OK", 1, 5000));

  menu = open_menu();
  ASSERT_TRUE(menu != NULL);
  // From no selection, up lands on the last item: the exit.
  PostMessageA(menu, WM_KEYDOWN, VK_UP, 0);
  PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(10000, &code));
  EXPECT_EQ(0u, code);
  EXPECT_EQ(0x80, Fan());
  EXPECT_EQ(1, Count(Log(), "关闭时: 设置风扇控制到 0x80, 结果: OK\r\n"));
}

// Said in the log and the box when the one copy's name is held but no copy's
// window took the request.
const char kNameHeld[] =
    "Quorvel 未启动: 互斥体 Global\\Quorvel.Instance 已被另一个程序 (或另一个用户会话中的 "
    "Quorvel 副本) 占用, 且没有 Quorvel 窗口应答; 风扇不受本程序控制";

// Closed at the end of the scope, after the program that found it ended.
struct Held {
  explicit Held(HANDLE h) : handle(h) {}
  ~Held() {
    if (handle) CloseHandle(handle);
  }
  HANDLE handle;
};

// An object of our own under the one copy's name: a mutex, as any program
// may make, or an event, which leaves the name to no mutex at all.
TEST_F(StartTest, NameHeldByAnotherProgramSaysSoAndEndsWithCode3) {
  const struct {
    const char* name;
    bool event;
  } cases[] = {{"an event", true}, {"a mutex", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Prepare("active=1\ncycle=1\nfanbeep=0 0\n", "fan = 0x03\nload = 10\n");
    Held held(c.event ? CreateEventA(NULL, TRUE, FALSE, "Global\\Quorvel.Instance")
                      : CreateMutexA(NULL, FALSE, "Global\\Quorvel.Instance"));
    ASSERT_TRUE(held.handle != NULL);
    ASSERT_NE((DWORD)ERROR_ALREADY_EXISTS, GetLastError()) << "a program of an earlier case runs";
    ASSERT_TRUE(Launch());
    HWND box = NULL;
    ASSERT_TRUE(WaitFor([&] { return (box = FindOwnWindow("#32770", "Quorvel")) != NULL; }, 30000))
        << "no message box; running: " << Running();
    window_ = box;
    EXPECT_EQ(kNameHeld, Text(0xFFFF));  // the message box's text control
    EXPECT_EQ(NULL, WaitWindow(0, false));
    std::string log = Log();
    EXPECT_EQ(1, Count(log, "\r\n")) << log;
    EXPECT_EQ(1, Count(log, std::string("] ") + kNameHeld + "\r\n")) << log;
    DWORD code = 99;
    ASSERT_TRUE(DismissBox(box, &code));
    EXPECT_EQ(3u, code);
    SimEcState s = Snap();
    EXPECT_EQ(0u, s.counters.init_calls);
    EXPECT_EQ(0u, s.counters.status_reads + s.counters.data_reads + s.counters.port_writes +
                      s.counters.other_port_calls);
  }
}

// Another copy of the program in the same folder, started as the fixture
// starts its own; ended by the end of the scope if it still runs.
struct OtherCopy {
  PROCESS_INFORMATION process = {};
  bool Launch(const std::string& folder) {
    std::string exe = folder + "\\quorvel.exe";
    std::string line = "\"" + exe + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA(exe.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, folder.c_str(), &si,
                          &process) != 0;
  }
  ~OtherCopy() {
    if (!process.hProcess) return;
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, 10000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
};

// The first copy takes the name long before its window exists; the other's
// request must still reach it. Either may win the name: the one that ends is
// the second. Hidden in the tray, so only the request shows the window.
TEST_F(StartTest, TwoCopiesStartedTogetherShowTheFirstWindow) {
  const int kRounds = 5;
  int before_window = 0;  // rounds whose second copy started before any window existed
  for (int round = 0; round < kRounds; round++) {
    SCOPED_TRACE(round);
    TearDown();
    SetUp();
    Prepare("active=0\ncycle=1\nfanbeep=0 0\nMinimizeToSysTray=1\n", "fan = 0x80\nload = 10\n");
    OtherCopy other;
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(other.Launch(exe_dir_));
    if (!FindWindowA(NULL, kMainTitle)) before_window++;
    HANDLE both[2] = {process_.hProcess, other.process.hProcess};
    DWORD ended = WaitForMultipleObjects(2, both, FALSE, 30000);
    ASSERT_TRUE(ended == WAIT_OBJECT_0 || ended == WAIT_OBJECT_0 + 1) << "neither copy ended";
    // The fixture keeps the first copy, whichever it was, and ends it.
    if (ended == WAIT_OBJECT_0) std::swap(process_, other.process);
    DWORD code = 99;
    GetExitCodeProcess(other.process.hProcess, &code);
    EXPECT_EQ(0u, code);
    ASSERT_TRUE(Running()) << "both copies ended";
    EXPECT_TRUE(WaitWindow(10000, true)) << "the first copy's window was not shown";
    EXPECT_EQ(1u, Snap().counters.init_calls);
    EXPECT_EQ(0, Count(Log(), "未启动")) << Log();
  }
  // Else the rounds did not start the two together, and the test would miss
  // a lost request most of the times it is lost.
  EXPECT_GT(before_window, kRounds / 2);
}

}  // namespace
