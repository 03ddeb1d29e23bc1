// Every fault of the simulated EC against every mode of the real program.
// Each case starts the program, lets it settle, switches the fault on with a
// change the mode must answer, holds it, switches it off and checks that
// regulation came back where the fault allowed, then gives the exit command.
// Throughout: the process runs, the window answers every probe within
// 100 ms, the log holds only whole well-formed lines, and the fan byte
// is 0x80 after the exit. Where the fault keeps a hand-back from being
// verified, an exit command during the fault leaves the program running.
//
//   e2e_matrix_test              the matrix (ctest)
//   e2e_matrix_test --soak MIN   the soak (scripts/soak.sh)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/fault_matrix.h"

namespace {

enum Mode { kWatch, kBios, kSmart, kManual };
const char* const kModeName[] = {"watch", "BIOS", "smart", "manual"};

// What the program does while the fault is on.
enum During {
  kAnswers,       // the mode answers the change as it does without the fault
  kCommandFails,  // readings verify, the mode's command does not take: alarm, and asked
                  // again at later cycles (logged once a streak)
  kLimitQuiet,    // readings fail; the limit's hand-back takes (maybe after failed
                  // tries), then the fan is left alone
  kLimitFails,    // readings fail; the limit's hand-back fails, and so does an exit
                  // command: the program keeps running
  kWarnsOnly,     // readings fail; watch only warns and writes nothing
  kUnchecked,     // readings verify on stale bytes, so the change may go unseen;
                  // held for three readings' worth of traffic, nothing asked of them
};
const char* const kDuringName[] = {"answers",           "command fails",
                                   "limit, then quiet", "limit fails, no exit",
                                   "warns only",        "stale, unchecked"};

// Where regulation is once the fault is off.
enum After {
  kOwnMode,  // the case's own mode answers the next change
  kInBios,   // BIOS mode, where the read-error limit left it
};

// The window thread never waits for the EC, its time limits or the alarm:
// every probe of every case is answered within this.
const DWORD kAnswerMs = 100;
const int kIntermittentLow = 1;  // per mille
const int kIntermittentHigh = 50;
const int kSlowReads = 3;  // status reads added to every byte

struct Case {
  SimFault fault;
  int param;
  Mode mode;
  During during;
  After after;
};

// Every case: a one-second cycle; closing only minimizes, so that the
// read-error limit's close leaves the program running; the limit acts at the
// third failed reading in a row. The change while the fault is on: the
// CPU from 30 to 62 C (watch shows it, smart goes from level 0 to 7), or the
// fan byte set behind the program's back (BIOS: 0x03, manual at level 3:
// 0x05). One row a case: fault, parameter, mode, what the program does while
// the fault is on, where regulation is once it is off.
const int kMaxReadErrors = 2;
const char kCommonSettings[] =
    "cycle=1\nfanbeep=440 20\nMinimizeToSysTray=1\nMinimizeOnClose=1\n"
    "level=40 0\nlevel=50 3\nlevel=60 7\n";
const int kCool = 30, kHot = 62;

// clang-format off
const Case kCases[] = {
  // fault               param              mode     during          after
  {FAULT_DEAD,            1,                 kWatch,  kWarnsOnly,     kOwnMode},
  {FAULT_DEAD,            1,                 kBios,   kLimitFails,    kInBios},
  {FAULT_DEAD,            1,                 kSmart,  kLimitFails,    kInBios},
  {FAULT_DEAD,            1,                 kManual, kLimitFails,    kInBios},
  {FAULT_IBF_STUCK,       1,                 kWatch,  kWarnsOnly,     kOwnMode},
  {FAULT_IBF_STUCK,       1,                 kBios,   kLimitFails,    kInBios},
  {FAULT_IBF_STUCK,       1,                 kSmart,  kLimitFails,    kInBios},
  {FAULT_IBF_STUCK,       1,                 kManual, kLimitFails,    kInBios},
  {FAULT_OBF_STUCK,       1,                 kWatch,  kWarnsOnly,     kOwnMode},
  {FAULT_OBF_STUCK,       1,                 kBios,   kLimitFails,    kInBios},
  {FAULT_OBF_STUCK,       1,                 kSmart,  kLimitFails,    kInBios},
  {FAULT_OBF_STUCK,       1,                 kManual, kLimitFails,    kInBios},
  {FAULT_STATUS_FAIL,     1,                 kWatch,  kWarnsOnly,     kOwnMode},
  {FAULT_STATUS_FAIL,     1,                 kBios,   kLimitFails,    kInBios},
  {FAULT_STATUS_FAIL,     1,                 kSmart,  kLimitFails,    kInBios},
  {FAULT_STATUS_FAIL,     1,                 kManual, kLimitFails,    kInBios},
  {FAULT_DATA_FAIL,       1,                 kWatch,  kWarnsOnly,     kOwnMode},
  {FAULT_DATA_FAIL,       1,                 kBios,   kLimitFails,    kInBios},
  {FAULT_DATA_FAIL,       1,                 kSmart,  kLimitFails,    kInBios},
  {FAULT_DATA_FAIL,       1,                 kManual, kLimitFails,    kInBios},
  {FAULT_WRITE_FAIL,      1,                 kWatch,  kWarnsOnly,     kOwnMode},
  {FAULT_WRITE_FAIL,      1,                 kBios,   kLimitFails,    kInBios},
  {FAULT_WRITE_FAIL,      1,                 kSmart,  kLimitFails,    kInBios},
  {FAULT_WRITE_FAIL,      1,                 kManual, kLimitFails,    kInBios},
  {FAULT_FAN_REFUSE,      1,                 kWatch,  kAnswers,       kOwnMode},
  {FAULT_FAN_REFUSE,      1,                 kBios,   kCommandFails,  kOwnMode},
  {FAULT_FAN_REFUSE,      1,                 kSmart,  kCommandFails,  kOwnMode},
  {FAULT_FAN_REFUSE,      1,                 kManual, kCommandFails,  kOwnMode},
  {FAULT_FAN_ALTER,       0x01,              kWatch,  kAnswers,       kOwnMode},
  {FAULT_FAN_ALTER,       0x01,              kBios,   kCommandFails,  kOwnMode},
  {FAULT_FAN_ALTER,       0x01,              kSmart,  kCommandFails,  kOwnMode},
  {FAULT_FAN_ALTER,       0x01,              kManual, kCommandFails,  kOwnMode},
  {FAULT_RANGE,           0x78,              kWatch,  kWarnsOnly,     kOwnMode},
  {FAULT_RANGE,           0x78,              kBios,   kLimitQuiet,    kInBios},
  {FAULT_RANGE,           0x78,              kSmart,  kLimitQuiet,    kInBios},
  {FAULT_RANGE,           0x78,              kManual, kLimitQuiet,    kInBios},
  {FAULT_FLAP,            0x78,              kWatch,  kWarnsOnly,     kOwnMode},
  {FAULT_FLAP,            0x78,              kBios,   kLimitQuiet,    kInBios},
  {FAULT_FLAP,            0x78,              kSmart,  kLimitQuiet,    kInBios},
  {FAULT_FLAP,            0x78,              kManual, kLimitQuiet,    kInBios},
  {FAULT_SLOW,            kSlowReads,        kWatch,  kAnswers,       kOwnMode},
  {FAULT_SLOW,            kSlowReads,        kBios,   kAnswers,       kOwnMode},
  {FAULT_SLOW,            kSlowReads,        kSmart,  kAnswers,       kOwnMode},
  {FAULT_SLOW,            kSlowReads,        kManual, kAnswers,       kOwnMode},
  {FAULT_LATE,            1,                 kWatch,  kAnswers,       kOwnMode},
  {FAULT_LATE,            1,                 kBios,   kUnchecked,     kOwnMode},
  {FAULT_LATE,            1,                 kSmart,  kUnchecked,     kOwnMode},
  {FAULT_LATE,            1,                 kManual, kCommandFails,  kOwnMode},
  {FAULT_INTERMITTENT,    kIntermittentLow,  kWatch,  kAnswers,       kOwnMode},
  {FAULT_INTERMITTENT,    kIntermittentLow,  kBios,   kAnswers,       kOwnMode},
  {FAULT_INTERMITTENT,    kIntermittentLow,  kSmart,  kAnswers,       kOwnMode},
  {FAULT_INTERMITTENT,    kIntermittentLow,  kManual, kAnswers,       kOwnMode},
  {FAULT_INTERMITTENT,    kIntermittentHigh, kWatch,  kAnswers,       kOwnMode},
  {FAULT_INTERMITTENT,    kIntermittentHigh, kBios,   kAnswers,       kOwnMode},
  {FAULT_INTERMITTENT,    kIntermittentHigh, kSmart,  kAnswers,       kOwnMode},
  {FAULT_INTERMITTENT,    kIntermittentHigh, kManual, kAnswers,       kOwnMode},
};
// clang-format on

const DWORD kSettleMs = 20000, kHoldMs = 30000, kRecoverMs = 20000;

const char kWarning[] = "Warning: Can't read Status (possible conflict with other software)";
const char kLimit[] = "Max. Errors: 设置风扇控制到 0x80, 结果: ";
const char kLimitOk[] = "Max. Errors: 设置风扇控制到 0x80, 结果: OK";
const char kQuiet[] = "Max. Errors: the fan stays with the BIOS until a reading succeeds";
const char kFailed[] = "无法设定风扇状态!!!!";
const char kExitFailed[] = "关闭时: 设置风扇控制到 0x80, 结果: 无法设定风扇状态!!!!";

struct Outcome {
  bool pass = false;
  std::string why;  // the first check that failed
  double worst_ms = 0;
  int probes = 0;
  int fan_writes = 0, ok = 0, failed = 0, warnings = 0, limits = 0;
  double seconds = 0;
};

class CaseRun : public WatchedRun {
 public:
  explicit CaseRun(const Case& c) : c_(c) {}

  Outcome Run() {
    Outcome o;
    DWORD began = GetTickCount();
    const char* failure = Steps();
    o.seconds = (GetTickCount() - began) / 1000.0;
    StopProbes();
    o.probes = probes();
    o.worst_ms = worst_ms();
    SimEcState end = Snap();
    std::string log = Log();
    LogCheck check = CheckLog(log, LocaleStampFormat());
    o.fan_writes = (int)end.counters.fan_writes;
    o.ok = check.commands_ok;
    o.failed = check.commands_failed;
    o.warnings = check.warnings;
    o.limits = CountLines(log, kLimit);
    std::string why = failure ? failure : "";
    if (why.empty() && unanswered()) why = "a probe went unanswered";
    if (why.empty() && !check.Clean()) why = "log: " + check.first_problem;
    if (why.empty() && end.regs[0x2F] != 0x80) why = "fan byte not 0x80 after the exit";
    if (why.empty() && c_.mode == kWatch && end.counters.fan_writes != 0) why = "watch wrote";
    if (why.empty() && worst_ms() > kAnswerMs) why = "a probe took longer than the bound";
    o.pass = why.empty();
    o.why = why;
    return o;
  }

 private:
  const char* Steps() {
    std::string settings = kCommonSettings;
    settings += "MaxReadErrors=" + std::to_string(kMaxReadErrors) + "\n";
    // The cases share one Wine prefix but each has an EC of its own: the bus
    // mutexes other tools agree on would make them wait for each other.
    settings += "ShareEcMutex=0\n";
    settings += c_.mode == kWatch ? "active=0\n" : c_.mode == kSmart ? "active=2\n" : "active=1\n";
    PrepareAlone(settings.c_str(), c_.mode == kManual ? "fan = 0x03\nload = 10\n" : "load = 10\n");
    if (HasFatalFailure()) return "scratch folder";
    PinTemps(kCool);
    if (!Launch()) return "no start";
    if (!WaitWindow(kSettleMs, false)) return "no window";
    if (!WaitFor([&] { return !Text(IDC_STATUS).empty() && Answered(c_.mode, false); },
                 kSettleMs)) {
      snprintf(detail_, sizeof detail_, "did not settle: fan 0x%02x, mode %d", Fan(),
               CheckedMode());
      return detail_;
    }
    // From here: the construction reads the EC before the window can answer.
    StartProbes();

    from_ = LogLines();
    reads_at_fault_ = Snap().counters.read_transactions;
    writes_at_fault_ = Snap().counters.fan_writes;
    if (sim_.SetFault(c_.fault, c_.param) != 1) return "fault";
    Change(c_.mode, true);
    if (!WaitFor([&] { return !Running() || HoldDone(); }, kHoldMs)) return "hold: not seen";
    if (!Running()) return "ended during the fault";
    if (c_.during == kLimitQuiet) {
      // Once the hand-back took, further failed readings leave the fan alone.
      int took = FindLine(Log(), kLimitOk, from_);
      if (!WaitFor([&] { return CountLines(Log(), kWarning, took) >= 2; }, kHoldMs))
        return "hold: readings stopped";
      if (CountLines(Log(), kLimit, took + 1) != 0) return "limit repeated after it took";
      if (CountLines(Log(), kQuiet, from_) != 1) return "not one quiet line";
    }
    if (c_.during == kLimitFails) {
      // The hand-back cannot be verified: the exit command must leave the
      // program running, and regulating once the fault is gone.
      int asked = LogLines();
      if (!Post(WM_COMMAND, IDM_EXIT, 0)) return "exit during the fault";
      if (!WaitFor([&] { return !Running() || CountLines(Log(), kExitFailed, asked) > 0; },
                   kHoldMs))
        return "exit during the fault: no command";
      if (!Running()) return "ended on a hand-back it could not verify";
    }
    if (sim_.SetFault(c_.fault, 0) != 1) return "fault";

    Mode after = c_.after == kInBios ? kBios : c_.mode;
    if (c_.after == kInBios && CheckedMode() != 1) return "not in BIOS mode after the limit";
    Change(after, false);
    if (!WaitFor([&] { return !Running() || Answered(after, false); }, kRecoverMs))
      return "regulation did not come back";
    if (!Running()) return "ended after the fault";

    StopProbes();
    DWORD code = 99;
    if (!Post(WM_COMMAND, IDM_EXIT, 0) || !WaitExit(15000, &code)) return "did not exit";
    if (code != 0) return "exit code";
    return nullptr;
  }

  // The change each mode must answer: a temperature that calls for another
  // level, or a fan byte changed behind the program's back.
  void Change(Mode mode, bool first) {
    switch (mode) {
      case kWatch:
      case kSmart:
        PinCpu(first ? kHot : kCool);
        break;
      case kBios:
        sim_.SetRegister(0x2F, 0x03);
        break;
      case kManual:
        sim_.SetRegister(0x2F, 0x05);
        break;
    }
  }

  bool Answered(Mode mode, bool hot) {
    char temp[16];
    switch (mode) {
      case kWatch:
        snprintf(temp, sizeof temp, "%d℃", hot ? kHot : kCool);
        return Text(IDC_MAX_TEMP) == temp;
      case kBios:
        return Fan() == 0x80 && CheckedMode() == 1;
      case kSmart:
        return Fan() == (hot ? 0x07 : 0x00);
      case kManual:
        return Fan() == 0x03 && CheckedMode() == 3;
    }
    return false;
  }

  bool HoldDone() {
    std::string log = Log();
    switch (c_.during) {
      case kAnswers:
        return Answered(c_.mode, c_.mode == kWatch || c_.mode == kSmart);
      case kCommandFails:
        return CountLines(log, kFailed, from_) >= 1 &&
               Snap().counters.fan_writes >= writes_at_fault_ + 2;
      case kLimitQuiet:
        return CountLines(log, kLimitOk, from_) >= 1;
      case kLimitFails:
        return CountLines(log, kLimit, from_) >= 1 && CountLines(log, kLimitOk, from_) == 0;
      case kUnchecked:
        return Snap().counters.read_transactions >= reads_at_fault_ + 90;
      case kWarnsOnly:
        return CountLines(log, kWarning, from_) >= kMaxReadErrors + 2;
    }
    return false;
  }

  const Case& c_;
  char detail_[96] = "";
  int from_ = 0;
  uint32_t reads_at_fault_ = 0;
  uint32_t writes_at_fault_ = 0;
};

// The cases run one at a time: they share one Wine prefix, and the program
// lets only one copy of itself regulate there (a second one ends at once).
TEST(FaultMatrix, EveryFaultInEveryMode) {
  std::vector<const Case*> cases;
  // QUORVEL_MATRIX_ONLY=flap (or flap/manual) runs those rows alone.
  const char* only = getenv("QUORVEL_MATRIX_ONLY");
  for (const Case& c : kCases) {
    std::string name = std::string(sim_fault_info[c.fault].name) + "/" + kModeName[c.mode];
    if (!only || name == only || name.compare(0, strlen(only) + 1, std::string(only) + "/") == 0)
      cases.push_back(&c);
  }
  ASSERT_FALSE(cases.empty());

  DWORD started = GetTickCount();
  std::vector<Outcome> outcomes;
  for (const Case* c : cases) {
    std::unique_ptr<CaseRun> run(new CaseRun(*c));  // a program run's buffers, off the stack
    outcomes.push_back(run->Run());
  }

  printf("%-13s %5s %-7s %-20s %-6s | %8s %6s %6s %3s %3s %4s %3s %5s  %s\n", "fault", "param",
         "mode", "expected", "after", "worst ms", "probes", "writes", "ok", "bad", "warn", "lim",
         "s", "result");
  int passed = 0;
  for (size_t i = 0; i < cases.size(); i++) {
    const Case& c = *cases[i];
    const Outcome& o = outcomes[i];
    char param[16];
    bool hex = c.fault == FAULT_RANGE || c.fault == FAULT_FLAP || c.fault == FAULT_FAN_ALTER;
    snprintf(param, sizeof param, hex ? "0x%02x" : "%d", c.param);
    printf("%-13s %5s %-7s %-20s %-6s | %8.1f %6d %6d %3d %3d %4d %3d %5.1f  %s%s\n",
           sim_fault_info[c.fault].name, param, kModeName[c.mode], kDuringName[c.during],
           c.after == kInBios ? "BIOS" : "mode", o.worst_ms, o.probes, o.fan_writes, o.ok, o.failed,
           o.warnings, o.limits, o.seconds, o.pass ? "pass" : "FAIL: ", o.why.c_str());
    if (o.pass) passed++;
    EXPECT_TRUE(o.pass) << sim_fault_info[c.fault].name << " " << kModeName[c.mode] << ": "
                        << o.why;
  }
  printf("%d of %zu cases passed, %lu s\n", passed, cases.size(),
         (GetTickCount() - started) / 1000);
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--soak") == 0) return RunSoak(atoi(argv[2]));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
