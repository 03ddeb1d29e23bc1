// The real program beside the simulated EC, measured from outside: how fast
// its window answers in each state of the EC, how many cycles a temperature
// step takes to reach the fan, its memory and handles.
// Each case prints its figures; scripts/bench.sh runs them.
#include <windows.h>
#include <winternl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "ec/ecport.h"
#include "res/resource.h"
#include "tests/bench/figures.h"
#include "tests/e2e/program_run.h"

namespace {

const double kNoAnswerMs = 1000;  // the round trip's own time limit

int EnvInt(const char* name, int fallback) {
  const char* v = getenv(name);
  return v && atoi(v) > 0 ? atoi(v) : fallback;
}

// What the system reports of one process: handles, memory, CPU.
struct ProcessInfo {
  bool found = false;
  ULONG handles = 0;
  SIZE_T working_set = 0, pagefile = 0, virtual_size = 0;
};

typedef LONG(WINAPI* QuerySystemFn)(ULONG, PVOID, ULONG, PULONG);

ProcessInfo QueryProcess(DWORD pid) {
  ProcessInfo info;
  QuerySystemFn query = (QuerySystemFn)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"),
                                                             "NtQuerySystemInformation");
  if (!query) return info;
  std::vector<char> buffer(1 << 20);
  ULONG needed = 0;
  if (query(SystemProcessInformation, buffer.data(), (ULONG)buffer.size(), &needed) != 0)
    return info;
  for (size_t at = 0;;) {
    const SYSTEM_PROCESS_INFORMATION* p = (const SYSTEM_PROCESS_INFORMATION*)&buffer[at];
    if ((DWORD)(ULONG_PTR)p->UniqueProcessId == pid) {
      info.found = true;
      info.handles = p->HandleCount;
      info.working_set = p->VirtualMemoryCounters.WorkingSetSize;
      info.pagefile = p->VirtualMemoryCounters.PagefileUsage;
      info.virtual_size = p->VirtualMemoryCounters.VirtualSize;
      return info;
    }
    if (!p->NextEntryOffset) return info;
    at += p->NextEntryOffset;
  }
}

class Bench : public ProgramRun {
 public:
  // `n` WM_NULL round trips `gap` ms apart; one without an answer counts as
  // the round trip's limit.
  std::vector<double> Answers(int n, DWORD gap) {
    std::vector<double> ms;
    for (int i = 0; i < n; i++) {
      double t = RoundTripMs();
      ms.push_back(t < 0 ? kNoAnswerMs : t);
      Sleep(gap);
    }
    return ms;
  }
  void Restart() {
    TearDown();
    SetUp();
  }
  bool FirstSample() {
    return WaitFor([&] { return !Text(IDC_STATUS).empty(); }, 15000);
  }
};

const char kSmart[] = "active=2\ncycle=1\nfanbeep=0 0\nMaxReadErrors=100000\n";
const char kScene[] = "fan = 0x80\nload = 10\n";

TEST_F(Bench, AnswerTimeInEachStateOfTheEc) {
  struct State {
    const char* name;
    SimFault fault;
    int param;
    int cpu;  // the CPU temperature meanwhile
  } const states[] = {
      {"healthy", FAULT_COUNT, 0, 57},
      {"slow", FAULT_SLOW, EC_SPIN_READS + 50, 57},  // past the spin: half a second a byte
      {"dead", FAULT_DEAD, 1, 57},
      {"ibf_stuck", FAULT_IBF_STUCK, 1, 57},
      {"fan_refuse", FAULT_FAN_REFUSE, 1, 62},  // calls for another level each cycle
  };
  const int n = EnvInt("BENCH_ANSWERS", 50);
  for (int hidden = 0; hidden < 2; hidden++) {
    if (hidden) Restart();
    std::string settings = kSmart;
    if (hidden) settings += "MinimizeToSysTray=1\n";
    Prepare(settings.c_str(), kScene);
    PinTemps(57);
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(WaitWindow(15000, !hidden));
    ASSERT_TRUE(FirstSample());
    ASSERT_TRUE(WaitFor([&] { return Fan() == 0x03; }, 10000));
    for (const State& s : states) {
      if (s.fault != FAULT_COUNT) {
        ASSERT_EQ(1, sim_.SetFault(s.fault, s.param));
      }
      PinCpu(s.cpu);
      Sleep(300);
      std::vector<double> ms = Answers(n, 40);
      if (s.fault != FAULT_COUNT) {
        ASSERT_EQ(1, sim_.SetFault(s.fault, 0));
      }
      PinCpu(57);
      char name[64];
      snprintf(name, sizeof name, "answer_%s_%s", s.name, hidden ? "hidden" : "shown");
      PrintFigure(name, ms, "ms");
      Sleep(1500);  // a healthy reading before the next state
    }
    EXPECT_TRUE(Running());
  }
}

// The exit while a reading is under way, at 0.1 s a byte and behind the
// slowest EC (0.5 s a byte): the window's answers meanwhile, and how long the
// exit took.
TEST_F(Bench, AnswerTimeDuringAnExitBehindASlowReading) {
  const struct {
    const char* answers;
    const char* exits;
    int slow;  // status reads before the EC takes a byte
  } speeds[] = {
      {"answer_exit_behind_slow_reading", "exit_behind_slow_reading", EC_SPIN_READS + 10},
      {"answer_exit_behind_slowest_ec", "exit_behind_slowest_ec", EC_SPIN_READS + 50},
  };
  bool first = true;
  for (const auto& speed : speeds) {
    std::vector<double> answers, exits;
    for (int run = 0; run < EnvInt("BENCH_EXITS", 3); run++) {
      if (!first) Restart();
      first = false;
      Prepare(kSmart, kScene);
      ASSERT_TRUE(Launch());
      ASSERT_TRUE(WaitWindow(15000));
      ASSERT_TRUE(FirstSample());
      // Between readings, so the whole of the next one is slow.
      ASSERT_TRUE(SyncToCycle(20000));
      ASSERT_EQ(1, sim_.SetFault(FAULT_SLOW, speed.slow));
      uint32_t polls = Snap().counters.status_reads;
      // Two of its bytes waited for: it is under way.
      ASSERT_TRUE(
          WaitFor([&] { return Snap().counters.status_reads > polls + 2 * EC_SPIN_READS; }, 15000));
      DWORD asked = GetTickCount();
      ASSERT_TRUE(Post(WM_CLOSE, 0, 0));
      while (Running()) {
        double t = RoundTripMs();
        // The window goes before the process: no window is no unanswered probe.
        if (!Running() || (t < 0 && !IsWindow(window_))) break;
        answers.push_back(t < 0 ? kNoAnswerMs : t);
        Sleep(40);
        // A whole reading behind the slowest EC takes about a minute and a half.
        if (GetTickCount() - asked > 300000) break;
      }
      DWORD code = 99;
      ASSERT_TRUE(WaitExit(5000, &code));
      exits.push_back(GetTickCount() - asked);
      EXPECT_EQ(0x80, Fan());
    }
    PrintFigure(speed.answers, answers, "ms");
    PrintFigure(speed.exits, exits, "ms");
  }
}

TEST_F(Bench, CyclesFromATemperatureStepToTheFanCommand) {
  Prepare(kSmart, kScene);
  PinTemps(45);
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  ASSERT_TRUE(WaitFor([&] { return Fan() == 0x00; }, 10000));
  std::vector<double> cycles;
  // Across 55 C (level 3) and back below 50 C (level 0).
  const int temps[] = {57, 45};
  for (int step = 0; step < EnvInt("BENCH_STEPS", 8); step++) {
    Sleep(300 + 137 * step % 700);  // steps at different points of the cycle
    uint32_t writes = Snap().counters.fan_writes;
    DWORD at = GetTickCount();
    PinCpu(temps[step % 2]);
    ASSERT_TRUE(WaitFor([&] { return Snap().counters.fan_writes > writes; }, 10000));
    cycles.push_back((GetTickCount() - at) / 1000.0);
    Sleep(500);
  }
  PrintFigure("step_to_fan_command", cycles, "cycles");
}

// CPU per cycle is scripts/cpu-per-cycle.sh's measurement, outside this
// program, so that this one's own polling does not count.
TEST_F(Bench, MemoryAndHandlesOverCycles) {
  Prepare(kSmart, "fan = 0x80\n");  // the demo scene: load cycling
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  ASSERT_TRUE(FirstSample());
  Sleep(2000);
  ProcessInfo start = QueryProcess(process_.dwProcessId);
  ASSERT_TRUE(start.found);
  const int cycles = EnvInt("BENCH_CYCLES", 60);
  SimCounters c0 = Snap().counters;
  Sleep(cycles * 1000);
  SimCounters c1 = Snap().counters;
  ProcessInfo end = QueryProcess(process_.dwProcessId);
  ASSERT_TRUE(end.found);
  EXPECT_TRUE(Running());
  uint32_t calls = (c1.status_reads + c1.data_reads + c1.port_writes) -
                   (c0.status_reads + c0.data_reads + c0.port_writes);
  uint32_t reads = c1.read_transactions - c0.read_transactions;
  // Fan commands included: a reading of the demo scene costs what a clean one does.
  PrintFigure("accesses_per_30_reads_demo", {reads ? calls * 30.0 / reads : -1}, "accesses");
  struct Figure {
    const char* name;
    double start, end;
    const char* unit;
  } const figures[] = {
      {"handles", (double)start.handles, (double)end.handles, "handles"},
      {"working_set", start.working_set / 1024.0, end.working_set / 1024.0, "KiB"},
      {"pagefile_usage", start.pagefile / 1024.0, end.pagefile / 1024.0, "KiB"},
      {"virtual_size", start.virtual_size / 1024.0, end.virtual_size / 1024.0, "KiB"},
  };
  for (const Figure& f : figures) {
    char name[64];
    snprintf(name, sizeof name, "%s_start", f.name);
    PrintFigure(name, {f.start}, f.unit);
    snprintf(name, sizeof name, "%s_after_%d_cycles", f.name, cycles);
    PrintFigure(name, {f.end}, f.unit);
  }
}

}  // namespace
