// quorvel.exe /probe on each simulated notebook: the report written beside
// the program and shown in a message box, the EC read and never written, no
// guard, no window.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <utility>

#include "tests/e2e/program_run.h"
#include "tests/support/scratch.h"

namespace {

class ProbeTest : public ProgramRun {
 protected:
  // Runs the probe to its message box; the box's text in `shown`, the exit
  // code once it is clicked away.
  DWORD Probe(std::string* shown) {
    EXPECT_TRUE(Launch("/probe"));
    HWND box = NULL;
    EXPECT_TRUE(WaitFor([&] { return (box = FindOwnWindow("#32770", "Quorvel")) != NULL; }, 15000));
    if (!box) return 99;
    EXPECT_TRUE(Children(process_.dwProcessId).empty()) << "a guard was started";
    EXPECT_EQ(NULL, WaitWindow(0, false)) << "a main window";
    window_ = box;
    // The box may be found before its text is set.
    EXPECT_TRUE(WaitFor([&] { return !(*shown = Text(0xFFFF)).empty(); }, 5000));
    DWORD code = 99;
    EXPECT_TRUE(DismissBox(box, &code));
    return code;
  }
  std::string Report() { return ReadWholeFile(exe_dir_ + "\\quorvel-probe.txt"); }
};

TEST_F(ProbeTest, ReportsEachNotebookAndNeverWritesTheEc) {
  struct Case {
    const char* machine;
    const char* scene;
    uint32_t reads;                  // read transactions in all
    std::vector<std::string> lines;  // each one of the report's, whole
  } cases[] = {
      // The revision once, a verified pair of fifteen reads each, then the
      // 21 registers.
      {"t43",
       "fan = 0x80\nload = 10\n",
       1 + 2 * 15 + 21,
       {"BIOSVersion: 1YET65WW (1.29 )", "SystemManufacturer: IBM", "SystemVersion: ThinkPad T43",
        "Model table: 1Y (T43/T43p): dual fan no, second tachometer no, other interface no, start "
        "quirk yes",
        "DSDT: 308 bytes, IBM TP-1Y 00003001, read as AML, 1 EC regions, 13 EC fields",
        "HFSP: EC 0x2F, 8 bits", "EC 0x31 field: HBLT",
        "Firmware check: CHECKED: 固件已核对: DSDT 在 EC 0x2F 声明 HFSP",
        "Verified reading: fan 0x80, speed 0, temperatures 28 1E 1E 1E 1E 80 1E 80 1E 1E 1E 80",
        "  2F: 80", "  78: 28 1E 1E 1E 1E 80 1E 80", "  C0: 1E 1E 1E 80 00 00 00 00", "  EF: 00"}},
      // The P50's EC: eight sensors from its revision 3, so eleven reads a
      // pass, and the second fan never selected.
      {"p50",
       "machine = p50\nfan = 0x80\nload = 10\n",
       1 + 2 * 11 + 21,
       {"BIOSVersion: N1EET82W (1.55 )", "EC revision (0xEF): 03",
        "Verified reading: fan 0x80, speed 0, temperatures 28 1E 1E 1E 1E 80 1E 80",
        "SystemVersion: ThinkPad P50",
        "Model table: N1E (P50): dual fan yes, second tachometer no, other interface no, start "
        "quirk no",
        "EC 0x31 field: HFNI", "Firmware check: CHECKED: 固件已核对: DSDT 在 EC 0x2F 声明 HFSP"}},
      {"l380",
       "fan = 0x80\nload = 10\n",
       1 + 2 * 15 + 21,
       {"Model table: R0R (L380): dual fan no, second tachometer no, other interface yes, start "
        "quirk no",
        "HFSP: none",
        "Firmware check: OTHER_INTERFACE: L380 通过其他寄存器控制风扇, 0x2F 无此用途"}},
      {"no_dsdt",
       "fan = 0x80\nload = 10\n",
       1 + 2 * 15 + 21,
       {"DSDT: not in the registry", "Firmware check: UNCHECKED: 无法核对固件: 注册表中没有 DSDT"}},
      {"unknown_maker",
       "fan = 0x80\nload = 10\n",
       1 + 2 * 15 + 21,
       {"SystemManufacturer: Hewlett-Packard",
        "Firmware check: NOT_THINKPAD: 按机器标识不是 ThinkPad (制造商 \"Hewlett-Packard\", 型号 "
        "\"A0001D02\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    TearDown();
    SetUp();
    UseMachine(c.machine);
    Prepare("active=1\n", c.scene);
    PinTemps(40);
    ASSERT_EQ(1, sim_.ResetCounters());
    std::string shown;
    EXPECT_EQ(0u, Probe(&shown));
    std::string report = Report();
    EXPECT_EQ(report, shown);
    for (const std::string& line : c.lines)
      EXPECT_NE(std::string::npos, report.find("\r\n" + line + "\r\n")) << line << "\n" << report;
    SimEcState s = Snap();
    EXPECT_EQ(0u, s.counters.write_transactions);
    EXPECT_EQ(0u, s.counters.fan_writes);
    EXPECT_EQ(c.reads, s.counters.read_transactions);
    EXPECT_EQ(1u, s.counters.init_calls);
    EXPECT_EQ(1u, s.counters.shutdown_calls);
    EXPECT_FALSE(LogExists(dir_)) << "the probe keeps no log";
  }
}

TEST_F(ProbeTest, WithoutTheDriverReportsWhyAndReadsNothing) {
  Prepare("active=1\n", "load = 10\n", kNoDriver);
  std::string shown;
  EXPECT_EQ(0u, Probe(&shown));
  std::string report = Report();
  EXPECT_EQ(report, shown);
  EXPECT_NE(std::string::npos, report.find("\r\nBackend: WinIo, not started: ")) << report;
  EXPECT_NE(std::string::npos, report.find("\r\nEC: not read\r\n")) << report;
  EXPECT_NE(std::string::npos, report.find("\r\nFirmware check: CHECKED: ")) << report;
  EXPECT_EQ(0u, Snap().counters.status_reads);
}

TEST_F(ProbeTest, AFolderInPlaceOfTheReportIsNotFollowed) {
  Prepare("active=1\n", "load = 10\n");
  ASSERT_TRUE(CreateDirectoryA((exe_dir_ + "\\quorvel-probe.txt").c_str(), NULL));
  std::string shown;
  EXPECT_EQ(1u, Probe(&shown));
  EXPECT_NE(std::string::npos, shown.find("\r\nquorvel-probe.txt 的位置上是文件夹或链接\r\n"))
      << shown;
  EXPECT_EQ(0u, Snap().counters.write_transactions);
}

}  // namespace

namespace {

BOOL CALLBACK FindBoxOf(HWND window, LPARAM param) {
  std::pair<DWORD, HWND>* want = (std::pair<DWORD, HWND>*)param;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  char cls[16] = "";
  GetClassNameA(window, cls, sizeof cls);
  if (pid != want->first || strcmp(cls, "#32770") != 0) return TRUE;
  want->second = window;
  return FALSE;
}

// While the program runs, the probe would start and stop the driver under it.
TEST_F(ProbeTest, WhileTheProgramRunsTouchesNothing) {
  Prepare("active=1\ncycle=1\nfanbeep=0 0\n", "fan = 0x80\nload = 10\n");
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  SimEcState before = Snap();
  PROCESS_INFORMATION probe;
  ASSERT_TRUE(LaunchAnother("/probe", &probe));
  std::pair<DWORD, HWND> box(probe.dwProcessId, (HWND)NULL);
  char text[256] = "";
  // Until the box shows its text: it may be found before that is set.
  EXPECT_TRUE(WaitFor(
      [&] {
        EnumWindows(FindBoxOf, (LPARAM)&box);
        return box.second && GetDlgItemTextA(box.second, 0xFFFF, text, sizeof text) > 0;
      },
      15000));
  EXPECT_STREQ("Quorvel 正在运行. 请先结束它, 再运行 quorvel.exe /probe.", text);
  if (box.second) PostMessageA(box.second, WM_COMMAND, IDOK, 0);
  DWORD code = 99;
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(probe.hProcess, 5000));
  GetExitCodeProcess(probe.hProcess, &code);
  EXPECT_EQ(3u, code);
  CloseHandle(probe.hThread);
  CloseHandle(probe.hProcess);
  EXPECT_EQ(before.counters.init_calls, Snap().counters.init_calls);
  EXPECT_EQ(before.counters.shutdown_calls, Snap().counters.shutdown_calls);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES,
            GetFileAttributesA((exe_dir_ + "\\quorvel-probe.txt").c_str()));
  EXPECT_TRUE(Running());
}

}  // namespace
