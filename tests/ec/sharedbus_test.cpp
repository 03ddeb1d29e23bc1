// The shared bus around the EC groups: a mutex another tool holds keeps
// every port untouched and fails the group; one whose holder died counts as
// held once the EC's pending byte is taken; each streak of busy groups is
// told once.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ec/acquire.h"
#include "tests/ec/fake_ports.h"
#include "tests/support/threadrun.h"

namespace {

// Another tool: a thread that takes one mutex and keeps it until told to
// let go, or ends holding it.
class Holder {
 public:
  explicit Holder(HANDLE mutex) : mutex_(mutex) {
    got_ = CreateEventA(NULL, TRUE, FALSE, NULL);
    go_ = CreateEventA(NULL, TRUE, FALSE, NULL);
    thread_ = CreateThread(NULL, 0, Main, this, 0, NULL);
    WaitForSingleObject(got_, 5000);
  }
  ~Holder() { End(true); }
  void End(bool release) {
    if (!thread_) return;
    release_ = release;
    SetEvent(go_);
    WaitForSingleObject(thread_, 5000);
    CloseHandle(thread_);
    CloseHandle(got_);
    CloseHandle(go_);
    thread_ = NULL;
  }

 private:
  static DWORD WINAPI Main(LPVOID p) {
    Holder* h = static_cast<Holder*>(p);
    WaitForSingleObject(h->mutex_, INFINITE);
    SetEvent(h->got_);
    WaitForSingleObject(h->go_, INFINITE);
    if (h->release_) ReleaseMutex(h->mutex_);
    return 0;  // without the release the mutex is abandoned
  }
  HANDLE mutex_, got_, go_, thread_;
  volatile bool release_ = true;
};

DWORD WINAPI TakeAtOnce(LPVOID p) {
  HANDLE m = (HANDLE)p;
  DWORD r = WaitForSingleObject(m, 0);
  if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) ReleaseMutex(m);
  return r == WAIT_OBJECT_0 ? 1 : 0;
}

// 1 when a thread other than the caller gets `m` without waiting.
DWORD FreeForOthers(HANDLE m) { return RunOnThread(TakeAtOnce, m, 5000); }

struct SharedBusTest : ::testing::Test {
  FakePorts ec;
  EcLock lock{0, NULL};
  SharedBus bus;
  EcSnapshot state;
  void SetUp() override {
    ResetEcTrace();
    ASSERT_EQ(0, bus.Open(NULL, NULL));  // unnamed: this test's own pair
    ec.regs[0x2F] = 0x03;
    for (int i = 0; i < SENSOR_COUNT; i++) ec.regs[sensor_map[i].reg] = 45;
    memset(&state, 0x77, sizeof state);
  }
};

const struct {
  int which;
  int busy, abandoned;
  const char* name;
} kMutexes[] = {{0, BUS_BUSY_ISA, BUS_ABANDONED_ISA, "ISA bus"},
                {1, BUS_BUSY_EC, BUS_ABANDONED_EC, "EC"}};

TEST_F(SharedBusTest, AHeldMutexFailsTheReadingWithoutAPortAccessUntilItIsReleased) {
  for (const auto& m : kMutexes) {
    SCOPED_TRACE(m.name);
    ec.Forget();
    Holder other(bus.mutex[m.which]);
    int report = -1;
    EXPECT_EQ(0, AcquireVerified(lock, bus, state, &report));
    EXPECT_EQ(m.busy, report);
    EXPECT_EQ(0, ec.PortCalls());
    EXPECT_EQ(0, ec.sleeps);
    EXPECT_EQ(0, state.fan_control);
    // The mutex taken before the busy one was let go again.
    EXPECT_EQ(1u, FreeForOthers(bus.mutex[1 - m.which]));

    other.End(true);
    EXPECT_EQ(1, AcquireVerified(lock, bus, state, &report));
    EXPECT_EQ(0, report);
    EXPECT_EQ(30u, ec.transactions.size());
    EXPECT_EQ(0x03, state.fan_control);
    EXPECT_EQ(1u, FreeForOthers(bus.mutex[0]));
    EXPECT_EQ(1u, FreeForOthers(bus.mutex[1]));
  }
}

TEST_F(SharedBusTest, AnAbandonedMutexCountsAsHeldAndThePendingByteIsTakenFirst) {
  for (const auto& m : kMutexes) {
    SCOPED_TRACE(m.name);
    Holder(bus.mutex[m.which]).End(false);
    ec.Forget();
    ec.obf_pending = true;  // the dead holder's answer, never read
    int report = -1;
    EXPECT_EQ(1, AcquireVerified(lock, bus, state, &report));
    EXPECT_EQ(m.abandoned, report);
    ASSERT_GE(ec.log.size(), 3u);
    EXPECT_EQ("s", ec.log[0]);
    EXPECT_EQ("r62", ec.log[1]);
    EXPECT_EQ("s", ec.log[2]);  // then the first transaction's wait
    EXPECT_EQ(1 + 30, ec.data_reads);
    EXPECT_EQ(0, ec.sleeps);  // no wait ran out on the pending byte
    EXPECT_EQ(1u, FreeForOthers(bus.mutex[m.which]));

    // Once only: the next reading takes nothing first.
    ec.Forget();
    EXPECT_EQ(1, AcquireVerified(lock, bus, state, &report));
    EXPECT_EQ(0, report);
    ASSERT_GE(ec.log.size(), 2u);
    EXPECT_EQ("w66=80", ec.log[1]);
  }
}

// A hand-back or the critical override is not held hostage by a tool that
// never lets go: it waits its bound, then writes with what it could take.
TEST_F(SharedBusTest, ASafetyWriteGoesAheadWithoutTheMutexesStillHeldAtItsBound) {
  const struct {
    int held;  // bit 0 the ISA bus, bit 1 the EC
    int report;
  } cases[] = {
      {1, BUS_FORCED_ISA},
      {2, BUS_FORCED_EC},
      {3, BUS_FORCED_ISA | BUS_FORCED_EC},
      {0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    ec.Forget();
    uint8_t reading_byte = 0x03;
    FanWrite write;
    {
      std::unique_ptr<Holder> isa, ecm;
      if (c.held & 1) isa.reset(new Holder(bus.mutex[0]));
      if (c.held & 2) ecm.reset(new Holder(bus.mutex[1]));
      DWORD started = GetTickCount();
      WriteFanVerified(lock, bus, 0x80, write, &reading_byte, 1);
      DWORD spent = GetTickCount() - started;
      if (c.held) {
        EXPECT_GE(spent + 20, (DWORD)SAFETY_BUS_WAIT_MS);  // it did wait first
      }
      EXPECT_EQ(1, write.reached_ec);
      EXPECT_EQ(1, write.written);
      EXPECT_EQ(1, write.read_ok);
      EXPECT_EQ(0x80, write.byte);
      EXPECT_EQ(c.report, write.bus_report);
      EXPECT_EQ((std::vector<std::string>{"w2f=80", "r2f"}), ec.transactions);
      // What it took, it gave back.
      if (!(c.held & 1)) {
        EXPECT_EQ(1u, FreeForOthers(bus.mutex[0]));
      }
      if (!(c.held & 2)) {
        EXPECT_EQ(1u, FreeForOthers(bus.mutex[1]));
      }
    }
    EXPECT_EQ(1u, FreeForOthers(bus.mutex[0]));
    EXPECT_EQ(1u, FreeForOthers(bus.mutex[1]));
  }
  // An ordinary command still fails at once on a held mutex.
  ec.Forget();
  FanWrite write;
  Holder other(bus.mutex[1]);
  WriteFanVerified(lock, bus, 0x05, write, nullptr, 0);
  EXPECT_EQ(0, write.reached_ec);
  EXPECT_EQ(BUS_BUSY_EC, write.bus_report);
  EXPECT_EQ(0, ec.PortCalls());
}

// Register 0x2F gets a fan level, full speed or the hand-back, nothing else,
// whoever asks.
TEST_F(SharedBusTest, OnlyFanCommandBytesEverReachTheFanRegister) {
  const int refused[] = {-1, 8, 0x10, 0x3F, 0x41, 0x7F, 0x81, 0xFF, 0x12C, 0x7FFFFFFF};
  for (int level : refused) {
    SCOPED_TRACE(level);
    ec.Forget();
    FanWrite write;
    write.byte = 0x03;
    for (int safety = 0; safety < 2; safety++) {
      WriteFanVerified(lock, bus, level, write, nullptr, safety);
      EXPECT_EQ(0, write.reached_ec);
      EXPECT_EQ(0, write.written);
      EXPECT_EQ(0x03, write.byte);
    }
    EXPECT_EQ(0, ec.PortCalls());
  }
  for (int level : {0, 7, 0x40, 0x80}) {
    ec.Forget();
    FanWrite write;
    WriteFanVerified(lock, bus, level, write, nullptr);
    EXPECT_EQ(level, write.byte);
    EXPECT_EQ(2u, ec.transactions.size()) << level;
  }
}

TEST_F(SharedBusTest, AFanWriteRunsUnderTheBusOrNotAtAll) {
  uint8_t reading_byte = 0x80;
  FanWrite write;
  {
    Holder other(bus.mutex[1]);
    WriteFanVerified(lock, bus, 0x05, write, &reading_byte);
    EXPECT_EQ(0, write.reached_ec);
    EXPECT_EQ(0, write.read_ok);
    EXPECT_EQ(0x80, write.byte);  // the reading's byte, to compare
    EXPECT_EQ(BUS_BUSY_EC, write.bus_report);
    EXPECT_EQ(0, ec.PortCalls());
    EXPECT_EQ(0x80, reading_byte);
    EXPECT_EQ(1u, FreeForOthers(bus.mutex[0]));
  }
  WriteFanVerified(lock, bus, 0x05, write, &reading_byte);
  EXPECT_EQ(1, write.reached_ec);
  EXPECT_EQ(1, write.read_ok);
  EXPECT_EQ(0x05, write.byte);
  EXPECT_EQ(0, write.bus_report);
  EXPECT_EQ(0x05, reading_byte);
  EXPECT_EQ((std::vector<std::string>{"w2f=05", "r2f"}), ec.transactions);
  EXPECT_EQ(1u, FreeForOthers(bus.mutex[0]));
  EXPECT_EQ(1u, FreeForOthers(bus.mutex[1]));
}

TEST(SharedBusOff, NeverOpenedItHoldsNothingAndEveryGroupRuns) {
  FakePorts ec;
  EcLock lock(0, NULL);
  SharedBus bus;
  EcSnapshot state;
  int report = -1;
  EXPECT_EQ(1, AcquireVerified(lock, bus, state, &report));
  EXPECT_EQ(0, report);
  EXPECT_EQ(30u, ec.transactions.size());
}

TEST(SharedBusOpen, ASecondOpenerOfTheNamesGetsTheSameMutexes) {
  char isa[64], ecname[64];
  snprintf(isa, sizeof isa, "QuorvelTestIsa%lu", GetCurrentProcessId());
  snprintf(ecname, sizeof ecname, "QuorvelTestEc%lu", GetCurrentProcessId());
  SharedBus ours, theirs;
  ASSERT_EQ(0, ours.Open(isa, ecname));
  ASSERT_EQ(0, theirs.Open(isa, ecname));
  int report = 0;
  ASSERT_EQ(1, theirs.Take(SHARED_BUS_WAIT_MS, &report));
  EXPECT_EQ(0u, FreeForOthers(ours.mutex[0]));
  EXPECT_EQ(0u, FreeForOthers(ours.mutex[1]));
  theirs.Release();
  EXPECT_EQ(1u, FreeForOthers(ours.mutex[0]));
  EXPECT_EQ(1u, FreeForOthers(ours.mutex[1]));

  // A tool that made one granting only what taking it needs: on Windows our
  // making it again is refused and the opening serves; Wine checks no rights
  // of a mutex, so there this shows only that such a one serves at all.
  char narrow[64];
  snprintf(narrow, sizeof narrow, "QuorvelTestNarrow%lu", GetCurrentProcessId());
  PSECURITY_DESCRIPTOR sd = NULL;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;0x100001;;;WD)",
                                                                   SDDL_REVISION_1, &sd, NULL));
  SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};
  HANDLE made = CreateMutexA(&sa, FALSE, narrow);
  LocalFree(sd);
  ASSERT_NE((HANDLE)NULL, made);
  SharedBus late;
  EXPECT_EQ(0, late.Open(narrow, ecname));
  ASSERT_EQ(1, late.Take(SHARED_BUS_WAIT_MS, &report));
  EXPECT_EQ(0u, FreeForOthers(made));
  late.Release();
  EXPECT_EQ(1u, FreeForOthers(made));
  late.Close();
  EXPECT_EQ((HANDLE)NULL, late.mutex[0]);
  CloseHandle(made);
}

std::vector<std::string> Lines;
void Collect(void*, const char* text) { Lines.push_back(text); }

TEST(SharedBusReport, OneLineAStreakAndOneForEachDeadHolder) {
  const std::string isa_busy =
      "Warning: another program held Global\\Access_ISABUS.HTP.Method for more than 100 ms; no "
      "EC access until it lets go";
  const std::string ec_busy =
      "Warning: another program held Global\\Access_EC for more than 100 ms; no EC access until "
      "it lets go";
  const std::string ec_dead =
      "Warning: a program ended while holding Global\\Access_EC; the EC's pending byte was drained";
  const std::string isa_forced =
      "Warning: another program held Global\\Access_ISABUS.HTP.Method for more than 1000 ms; the "
      "fan was written without waiting for it";
  const std::string ec_forced =
      "Warning: another program held Global\\Access_EC for more than 1000 ms; the fan was written "
      "without waiting for it";
  const std::string both_dead =
      "Warning: a program ended while holding Global\\Access_ISABUS.HTP.Method and "
      "Global\\Access_EC; the EC's pending byte was drained";
  const struct {
    int report;
    std::vector<std::string> lines;
    int streak_after;
  } steps[] = {
      {0, {}, 0},
      {BUS_BUSY_EC, {ec_busy}, 1},
      {BUS_BUSY_EC, {}, 1},
      {BUS_BUSY_ISA | BUS_BUSY_EC, {}, 1},
      {0, {}, 0},
      {BUS_BUSY_ISA | BUS_BUSY_EC, {isa_busy}, 1},
      {BUS_ABANDONED_EC, {ec_dead}, 0},
      {BUS_ABANDONED_ISA | BUS_ABANDONED_EC | BUS_BUSY_EC, {both_dead, ec_busy}, 1},
      // A safety write that went ahead says so each time and leaves the
      // readings' streak as it is.
      {BUS_FORCED_EC, {ec_forced}, 1},
      {BUS_FORCED_ISA | BUS_FORCED_EC, {isa_forced, ec_forced}, 1},
      {BUS_BUSY_EC, {}, 1},
      {0, {}, 0},
      {BUS_FORCED_EC, {ec_forced}, 0},
  };
  int32_t streak = 0;
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(n++);
    Lines.clear();
    DescribeBusReport(step.report, &streak, Collect, nullptr);
    EXPECT_EQ(step.lines, Lines);
    EXPECT_EQ(step.streak_after, streak);
  }
  Lines.clear();
  DescribeBusOpen(BUS_OPEN_FAILED_EC, 5, Collect, nullptr);
  DescribeBusOpen(0, 0, Collect, nullptr);
  EXPECT_EQ((std::vector<std::string>{"Warning: Global\\Access_EC could neither be made nor opened "
                                      "(error 5); EC access does not wait for other programs on "
                                      "it"}),
            Lines);
}

}  // namespace
