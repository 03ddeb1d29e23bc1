// The real program sharing the simulated EC with other hardware tools
// through the mutexes they agree on: one another process holds keeps every
// port untouched and fails the readings until it lets go; one whose holder
// died is taken over, the EC drained; a fan command that cannot get them
// fails; and with the setting off the program neither makes nor waits.
#include <stdio.h>

#include "res/resource.h"
#include "tests/e2e/program_run.h"

namespace {

using ShareTest = ProgramRun;

const char kWarning[] = "Warning: Can't read Status (possible conflict with other software)\r\n";
const char* const kNames[] = {"Global\\Access_ISABUS.HTP.Method", "Global\\Access_EC"};

std::string BusyLine(const char* name) {
  return std::string("Warning: another program held ") + name +
         " for more than 100 ms; no EC access until it lets go\r\n";
}

uint32_t PortAccesses(const SimEcState& s) {
  return s.counters.status_reads + s.counters.data_reads + s.counters.port_writes;
}

// The mutex as another tool opens it; NULL when nobody made it.
HANDLE OpenShared(const char* name) {
  return OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name);
}

// A mutex this process holds, let go at the latest when a test ends early,
// so the next test's program does not meet it.
struct Held {
  HANDLE h = NULL;
  bool owned = false;
  ~Held() { Drop(); }
  bool Take(const char* name) {
    h = OpenShared(name);
    owned = h && WaitForSingleObject(h, 5000) == WAIT_OBJECT_0;
    return owned;
  }
  bool Drop() {
    bool ok = !owned || ReleaseMutex(h);
    owned = false;
    if (h) CloseHandle(h);
    h = NULL;
    return ok;
  }
};

// Over each port driver.
class ShareOverBackend : public ProgramRun,
                         public testing::WithParamInterface<ProgramRun::Backend> {
 protected:
  void SetUp() override {
    ProgramRun::SetUp();
    UseBackend(GetParam());
  }
};

TEST_P(ShareOverBackend, AMutexAnotherProgramHoldsStopsEveryPortAccessUntilItLetsGo) {
  Prepare("active=1\ncycle=1\nfanbeep=0 0\nMaxReadErrors=1000\n", "fan = 0x80\nload = 10\n");
  PinTemps(40);
  for (const char* name : kNames) EXPECT_EQ((HANDLE)NULL, OpenShared(name)) << name;
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  ASSERT_TRUE(WaitFor([&] { return Text(IDC_MAX_TEMP).find("40") != std::string::npos; }, 10000));
  int cpu = 40;
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    Held held;  // the program made it, for every user; taken between two of its passes
    ASSERT_TRUE(held.Take(name));
    uint32_t accesses = PortAccesses(Snap());
    int warnings = Count(Log(), kWarning);
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), kWarning) >= warnings + 2; }, 10000)) << Log();
    EXPECT_EQ(accesses, PortAccesses(Snap()));
    EXPECT_EQ(1, Count(Log(), BusyLine(name))) << Log();  // once for the streak
    EXPECT_TRUE(Running());

    cpu += 5;
    PinCpu(cpu);
    ASSERT_TRUE(held.Drop());
    char shown[8];
    snprintf(shown, sizeof shown, "%d", cpu);
    ASSERT_TRUE(WaitFor([&] { return Text(IDC_MAX_TEMP).find(shown) != std::string::npos; }, 10000))
        << Text(IDC_MAX_TEMP);
    EXPECT_EQ(1, Count(Log(), BusyLine(name)));
  }
  EXPECT_EQ(0u, Snap().counters.fan_writes);
}

INSTANTIATE_TEST_SUITE_P(Backends, ShareOverBackend,
                         testing::Values(ProgramRun::kWinIo, ProgramRun::kPawnIo),
                         [](const testing::TestParamInfo<ProgramRun::Backend>& info) {
                           return std::string(ProgramRun::BackendName(info.param));
                         });

std::string ForcedLine(const char* name) {
  return std::string("Warning: another program held ") + name +
         " for more than 1000 ms; the fan was written without waiting for it\r\n";
}

// The exit's hand-back waits its bound for a mutex another program keeps,
// then goes ahead without it, and says so: an ordinary command that cannot
// get them fails (the EC tests show it), a hand-back is not held hostage.
TEST_F(ShareTest, TheExitsHandBackWaitsItsBoundThenGoesAheadWithoutAHeldMutex) {
  Prepare("active=1\ncycle=1\nfanbeep=0 0\nMaxReadErrors=1000\n", "fan = 0x80\nload = 10\n");
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  ASSERT_TRUE(WaitFor([&] { return !Text(IDC_STATUS).empty(); }, 10000));
  Held held;
  ASSERT_TRUE(held.Take(kNames[1]));
  ASSERT_TRUE(Post(WM_CLOSE, 0, 0));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(15000, &code)) << Log();
  EXPECT_EQ(0u, code);
  EXPECT_EQ(1u, Snap().counters.fan_writes);
  EXPECT_EQ(0x80, Fan());
  std::string log = Log();
  EXPECT_EQ(1, Count(log, "关闭时: 设置风扇控制到 0x80, 结果: OK\r\n")) << log;
  EXPECT_EQ(1, Count(log, ForcedLine(kNames[1]))) << log;
  EXPECT_EQ(0, Count(log, ForcedLine(kNames[0]))) << log;
}

// Another program takes both mutexes before the start and never lets go,
// with the notebook at 100 C and the fan off: no reading ever verifies, so
// the read-error limit hands the fan back without them, and the exit that
// follows ends the program. Nothing logs an empty line but the echo's.
TEST_F(ShareTest, MutexesHeldForEverFromBeforeTheStartCannotFreezeTheFan) {
  Prepare("active=1\ncycle=1\nfanbeep=0 0\nMaxReadErrors=3\n", "fan = 0x00\nload = 10\n");
  PinTemps(100);
  HANDLE held[2];
  for (int i = 0; i < 2; i++) {
    held[i] = CreateMutexA(NULL, TRUE, kNames[i]);
    ASSERT_NE((HANDLE)NULL, held[i]);
  }
  ASSERT_TRUE(Launch());
  DWORD code = 99;
  bool ended = WaitExit(30000, &code);
  for (HANDLE h : held) {
    ReleaseMutex(h);
    CloseHandle(h);
  }
  ASSERT_TRUE(ended) << Log();
  EXPECT_EQ(0u, code);
  EXPECT_EQ(0x80, Fan());
  std::string log = Log();
  EXPECT_EQ(1, Count(log, "Max. Errors: 设置风扇控制到 0x80, 结果: OK\r\n")) << log;
  EXPECT_EQ(1, Count(log, "关闭时: 设置风扇控制到 0x80, 结果: OK\r\n")) << log;
  // The read-error limit's hand-back and the exit's, each past both.
  EXPECT_EQ(2, Count(log, ForcedLine(kNames[0]))) << log;
  EXPECT_EQ(2, Count(log, ForcedLine(kNames[1]))) << log;
  EXPECT_EQ(1, Count(log, "\r\n\r\n")) << log;  // the echo's end
}

TEST_F(ShareTest, AHolderThatDiesMidTransactionLeavesTheEcDrainedAndIsToldOnce) {
  // The answer the dead holder asked for would wait in the EC for ever.
  Prepare("active=1\ncycle=1\nfanbeep=0 0\nMaxReadErrors=1000\n",
          "fan = 0x80\nload = 10\nobf_expire = 0\n");
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  ASSERT_TRUE(WaitFor([&] { return !Text(IDC_STATUS).empty(); }, 10000));

  std::string line =
      "\"" + std::string("Z:") + SIM_HAMMER_EXE + "\" die \"" + exe_dir_ + "\\WinIo.dll\" 78";
  for (char& c : line)
    if (c == '/') c = '\\';
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  ASSERT_TRUE(CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 15000));
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  ASSERT_EQ(0u, code) << "the holder did not ask the EC";
  EXPECT_EQ(1, Snap().obf);

  ASSERT_TRUE(WaitReads(3 * 30, 10000));  // three readings more
  const std::string dead =
      "Warning: a program ended while holding Global\\Access_ISABUS.HTP.Method and "
      "Global\\Access_EC; the EC's pending byte was drained\r\n";
  std::string log = Log();
  EXPECT_EQ(1, Count(log, dead)) << log;
  EXPECT_EQ(0, Count(log, kWarning)) << log;
  EXPECT_TRUE(Running());
}

TEST_F(ShareTest, SettingOffTheProgramNeitherMakesNorWaitsForTheMutexes) {
  Prepare("active=1\ncycle=1\nfanbeep=0 0\nShareEcMutex=0\n", "fan = 0x80\nload = 10\n");
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  ASSERT_TRUE(WaitFor([&] { return !Text(IDC_STATUS).empty(); }, 10000));
  for (const char* name : kNames) EXPECT_EQ((HANDLE)NULL, OpenShared(name)) << name;
  EXPECT_EQ(1, Count(Log(), "  共享EC互斥= 0 (关闭)\r\n"));

  HANDLE held[2];
  for (int i = 0; i < 2; i++) {
    held[i] = CreateMutexA(NULL, TRUE, kNames[i]);
    ASSERT_NE((HANDLE)NULL, held[i]);
  }
  ASSERT_TRUE(WaitReads(2 * 30, 10000));
  EXPECT_EQ(0, Count(Log(), kWarning));
  for (HANDLE h : held) {
    ReleaseMutex(h);
    CloseHandle(h);
  }
}

}  // namespace
