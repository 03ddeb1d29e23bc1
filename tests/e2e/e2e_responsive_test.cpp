// The window answers while the EC misbehaves: a probe sends WM_NULL every
// 50 ms while fan commands fail and sound their alarm, driver calls fail,
// the EC is slow or dead, and while an exit ends behind the slowest EC.
// Its own executable, run alone: it measures the program, not the machine.
#include <stdio.h>

#include <functional>
#include <string>

#include "ec/ecport.h"
#include "res/resource.h"
#include "tests/e2e/program_run.h"

namespace {

using Responsive = ProgramRun;

const char kFailed[] = "无法设定风扇状态!!!!\r\n";

struct Probe {
  double slowest = 0;  // ms; an unanswered probe counts as its whole limit
  int probes = 0, over = 0;
};

// WM_NULL every 50 ms for `ms`, or until the window is gone; each answer
// waited for up to 5 s.
Probe ProbeFor(ProgramRun& run, DWORD ms) {
  Probe p;
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    DWORD slot = GetTickCount();
    LARGE_INTEGER a, b;
    DWORD_PTR r = 0;
    QueryPerformanceCounter(&a);
    LRESULT ok = SendMessageTimeoutA(run.window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &r);
    QueryPerformanceCounter(&b);
    if (!ok && !IsWindow(run.window_)) break;  // the program ended
    double took = ok ? (double)(b.QuadPart - a.QuadPart) * 1000.0 / (double)freq.QuadPart : 5000;
    if (took > p.slowest) p.slowest = took;
    if (took >= 100) p.over++;
    p.probes++;
    DWORD spent = GetTickCount() - slot;
    if (spent < 50) Sleep(50 - spent);
  }
  return p;
}

// Probes in rounds of half a second until `done`, for at most `ms`.
Probe ProbeUntil(ProgramRun& run, const std::function<bool()>& done, DWORD ms) {
  Probe p;
  DWORD start = GetTickCount();
  while (!done() && GetTickCount() - start < ms) {
    Probe round = ProbeFor(run, 500);
    if (round.slowest > p.slowest) p.slowest = round.slowest;
    p.probes += round.probes;
    p.over += round.over;
    if (round.probes == 0) break;  // the window is gone
  }
  return p;
}

// The window never waits for the EC, its alarm or a dead EC's time limits,
// and a log line costs the view one append: every answer within 100 ms (the
// program before the EC thread: 0.5 to 2.5 s in these cases).
const double kBoundMs = 100;

void Report(const char* name, const Probe& p) {
  printf("%s: slowest answer %.1f ms, %d of %d probes at 100 ms or more\n", name, p.slowest, p.over,
         p.probes);
}

// The program in manual mode at level 3, its first sample shown. Asking it
// for level 5 then makes every sample command the fan until the EC takes it.
void StartInManualAtLevel3(ProgramRun& run, const char* settings) {
  run.Prepare(settings, "fan = 0x03\nload = 10\n");
  ASSERT_TRUE(run.Launch());
  ASSERT_TRUE(run.WaitWindow(15000));
  ASSERT_TRUE(run.WaitFor([&] { return !run.Text(IDC_STATUS).empty(); }, 10000));
  ASSERT_EQ(3, run.CheckedMode());
}

struct FaultCase {
  const char* name;
  SimFault fault;
  int parameter;
  const char* settings;
};

// Started as above, the fault on, then asked for level 5.
void AskLevel5Under(ProgramRun& run, const FaultCase& c) {
  StartInManualAtLevel3(run, c.settings);
  ASSERT_EQ(1, run.sim_.SetFault(c.fault, c.parameter));
  ASSERT_TRUE(run.SetText(IDC_MANUAL_LEVEL, "5"));
}

TEST_F(Responsive, WhileFanCommandsFailOrDriverCallsFail) {
  const FaultCase cases[] = {
      {"fan_refuse", FAULT_FAN_REFUSE, 1, "active=1\ncycle=1\nMaxReadErrors=1000\n"},
      // These fail every reading too; beyond the limit each failed reading
      // hands the fan back, and that fails.
      {"write_fail", FAULT_WRITE_FAIL, 1, "active=1\ncycle=1\nMaxReadErrors=1\n"},
      {"status_fail", FAULT_STATUS_FAIL, 1, "active=1\ncycle=1\nMaxReadErrors=1\n"},
      // A failed driver call is retried twice: at 400 per mille a command
      // still fails nearly always.
      {"intermittent", FAULT_INTERMITTENT, 400, "active=1\ncycle=1\nMaxReadErrors=1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AskLevel5Under(*this, c);
    // A refused command is logged once a streak and written again each
    // cycle; a failed hand-back is logged each time.
    auto attempts = [&] { return Count(Log(), kFailed) + (int)Snap().counters.fan_writes; };
    int before = attempts();
    Probe p = ProbeFor(*this, 4000);
    Report(c.name, p);
    EXPECT_LT(p.slowest, kBoundMs);
    // The probe ran against failing commands and their alarms.
    EXPECT_GE(attempts(), before + 2) << Log();
    TearDown();
    SetUp();
  }
}

TEST_F(Responsive, WhileTheEcIsSlowOrDead) {
  const FaultCase cases[] = {
      // A byte takes 30 ms (the status reads a wait makes before it first
      // sleeps, and three 10 ms polls): the command waits for the reading,
      // then runs slowly.
      {"slow", FAULT_SLOW, EC_SPIN_READS + 3, "active=1\ncycle=1\nMaxReadErrors=1000\n"},
      // Each wait runs out; every failed reading hands the fan back.
      {"dead", FAULT_DEAD, 1, "active=1\ncycle=1\nMaxReadErrors=0\n"},
  };
  const std::string hand_back = "Max. Errors: 设置风扇控制到 0x80, 结果: 无法设定风扇状态!!!!";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AskLevel5Under(*this, c);
    // Until the command has run: after the slow reading it waited for, or
    // after a dead reading, then a second longer.
    auto commanded = [&] {
      return c.fault == FAULT_SLOW ? Fan() == 0x05 : Count(Log(), hand_back) >= 1;
    };
    Probe p = ProbeUntil(*this, commanded, 15000);
    Probe after = ProbeFor(*this, 1000);
    if (after.slowest > p.slowest) p.slowest = after.slowest;
    Report(c.name, p);
    EXPECT_TRUE(commanded()) << Log();
    // A dead EC's every reading fails and logs, as above.
    EXPECT_LT(p.slowest, kBoundMs);
    TearDown();
    SetUp();
  }
}

// The slowest EC takes half a second a byte: a whole reading would keep the
// exit's hand-back waiting for a minute and a half. The exit gives the
// reading under way up, as the end of the session does, so what is left is
// the hand-back's own six bytes and the cancelled byte's wait.
const DWORD kExitBehindSlowestEcMs = 5000;

TEST_F(Responsive, AnExitBehindTheSlowestEcEndsWithinSeconds) {
  StartInManualAtLevel3(*this, "active=1\ncycle=1\nfanbeep=0 0\n");
  ASSERT_TRUE(SyncToCycle(20000));
  ASSERT_EQ(1, sim_.SetFault(FAULT_SLOW, EC_SPIN_READS + 50));
  uint32_t polls = Snap().counters.status_reads;
  // Two of its bytes waited for: the reading is under way.
  ASSERT_TRUE(
      WaitFor([&] { return Snap().counters.status_reads > polls + 2 * EC_SPIN_READS; }, 15000));
  DWORD asked = GetTickCount();
  ASSERT_TRUE(Post(WM_CLOSE, 0, 0));
  // The probes stop once the window is gone, which comes before the end of
  // the process.
  Probe p = ProbeUntil(
      *this, [&] { return !Running(); }, 30000);
  Report("exit behind the slowest EC", p);
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(30000, &code)) << "still running after a minute";
  DWORD took = GetTickCount() - asked;
  printf("exit behind the slowest EC: %lu ms\n", (unsigned long)took);
  EXPECT_LT(took, kExitBehindSlowestEcMs);
  EXPECT_EQ(0u, code);
  EXPECT_LT(p.slowest, kBoundMs);
  SimEcState end = Snap();
  EXPECT_EQ(0x80, end.regs[0x2F]);
  ASSERT_EQ(1u, end.counters.fan_writes);
  EXPECT_EQ(0x80, end.counters.fan_write_log[0]);
  std::string log = Log();
  EXPECT_EQ(1, Count(log, "关闭时: 设置风扇控制到 0x80, 结果: OK\r\n")) << log;
  EXPECT_EQ(0, Count(log, "Warning: Can't read Status")) << "the reading given up is no failure";
}

}  // namespace
