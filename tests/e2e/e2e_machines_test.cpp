// The real program on each notebook the simulation can be: the registry
// shows the machine's identity and DSDT, the simulated EC plays its layout.
// The newer EC's readings verify and it is regulated; the P50's two fans are
// both written and read back; the L380 and another maker's notebook are
// never written; the T43's start at 0x07 is taken over; the T43 never sees
// a write of 0x31.
#include <stdio.h>

#include <ostream>
#include <string>

#include "res/resource.h"
#include "tests/e2e/program_run.h"

namespace {

struct Scene {
  const char* registry;  // the machine the registry shows
  const char* ec;        // the simulated EC's machine
  int cpu;               // the CPU sensor, pinned
  int regulates;         // smart mode writes the fan
  int first_level;       // the first level written; both fans' on the P50
  int dual;              // the select written, both fans handed back
  const char* log_line;  // a line of the start
  const char* trust_ec;  // the setting's line, or ""
};

const Scene kScenes[] = {
    {"t43", "t43", 57, 1, 3, 0, "EC 版本 (0xEF): 0x00, 12 个温度感应器", ""},
    {"newer_ec", "newer_ec", 57, 1, 3, 0, "EC 版本 (0xEF): 0x03, 8 个温度感应器", ""},
    {"p50", "p50", 57, 1, 3, 1, "型号表: N1E (P50): 双风扇", ""},
    // The curve's 0x07 reads as level 7 at 66 C: smart mode writes it anyway.
    {"t43_07", "t43_07", 66, 1, 7, 0, "型号表: 1Y (T43/T43p): 启动时 0x2F 可能为 0x07", ""},
    {"l380", "l380", 57, 0, 0, 0, "只监视, 不写 EC", ""},
    {"unknown_maker", "t43", 57, 0, 0, 0, "只监视, 不写 EC", ""},
    // A T43 whose DSDT the registry lacks regulates as ever, and says so.
    {"no_dsdt", "t43", 57, 1, 3, 0, "固件检查: 无法核对固件: 注册表中没有 DSDT\r\n", ""},
    {"bad_dsdt", "t43", 57, 0, 0, 0, "只监视, 不写 EC", ""},
    {"bad_dsdt", "t43", 57, 1, 3, 0, "; TrustEc=1: 仍然调节风扇", "TrustEc=1\n"},
    {"l380", "l380", 57, 0, 0, 0, "只监视, 不写 EC", "TrustEc=1\n"},
};

// A failure names the row, not its bytes.
void PrintTo(const Scene& c, std::ostream* os) { *os << c.registry << " " << c.trust_ec; }

const uint32_t kEightSensorReading = 2 * 11;

class MachinesTest : public ProgramRun, public ::testing::WithParamInterface<Scene> {};

using MachinesKillTest = ProgramRun;

void RunScene(MachinesTest& run, const Scene& c) {
  run.UseMachine(c.registry);
  char scene[96];
  snprintf(scene, sizeof scene, "machine = %s\nload = 10\n", c.ec);
  std::string settings = std::string("active=2\ncycle=1\nfanbeep=0 0\n") + c.trust_ec;
  run.Prepare(settings.c_str(), scene);
  run.PinCpu(c.cpu);
  ASSERT_TRUE(run.Launch());
  ASSERT_TRUE(run.WaitWindow(15000));
  std::string log;
  if (c.regulates) {
    ASSERT_TRUE(run.WaitFor([&] { return run.Snap().counters.fan_writes > 0; }, 10000));
    ASSERT_TRUE(run.WaitReads(2 * kEightSensorReading, 8000));
    SimEcState s = run.Snap();
    EXPECT_EQ(c.first_level, s.counters.fan_write_log[0]);
    EXPECT_EQ(c.first_level, s.regs[0x2F]);
    char ok[96];
    snprintf(ok, sizeof ok, "智能: 设置风扇控制到 0x%02x, 结果: OK", (unsigned)c.first_level);
    EXPECT_TRUE(run.WaitCommand(ok, 1, 3000)) << run.Text(IDC_LAST_COMMAND);
    if (c.dual) {
      EXPECT_EQ(c.first_level, s.fan2);
      EXPECT_EQ(2u, s.counters.reg_writes[0x2F]) << "one write per fan";
      EXPECT_GT(s.counters.reg_writes[0x31], 0u);
      EXPECT_NE(std::string::npos, run.Text(IDC_FAN_SPEED).find(" / "));
      EXPECT_NE(std::string::npos, run.Log().find(" / 风扇2: 0x"));
    } else {
      EXPECT_EQ(1u, s.counters.reg_writes[0x2F]);
      EXPECT_EQ(0u, s.counters.reg_writes[0x31]) << "0x31 is another function's here";
    }
    EXPECT_EQ(std::string::npos, run.Log().find("Warning: Can't read Status"));
  } else {
    ASSERT_TRUE(run.WaitReads(4 * kEightSensorReading, 10000));
    std::string status = run.Text(IDC_STATUS);
    EXPECT_NE(std::string::npos, status.find(" | 只监视: ")) << status;
    EXPECT_FALSE(run.Enabled(IDC_MODE_SMART));
  }
  log = run.Log();
  EXPECT_NE(std::string::npos, log.find(c.log_line)) << log;

  ASSERT_TRUE(run.Post(WM_CLOSE, 0, 0));
  DWORD code = 99;
  ASSERT_TRUE(run.WaitExit(10000, &code));
  EXPECT_EQ(0u, code);
  SimEcState end = run.Snap();
  if (!c.regulates) {
    EXPECT_EQ(0u, end.counters.write_transactions) << "never a write, not even at the exit";
    return;
  }
  EXPECT_EQ(0x80, end.regs[0x2F]);
  if (c.dual) {
    EXPECT_EQ(0x80, end.fan2);
    EXPECT_EQ(0, end.regs[0x31] & 1) << "the first fan selected after";
  } else {
    EXPECT_EQ(0u, end.counters.reg_writes[0x31]);
  }
}

TEST_P(MachinesTest, TheNotebookDoesWhatItsRowSays) { RunScene(*this, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Scenes, MachinesTest, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                           return std::string(info.param.registry) +
                                  (info.param.trust_ec[0] ? "_trusted" : "");
                         });

// Killed while both fans run at a level, the P50 gets both back from the
// guard: each fan by its select, and the first selected again.
TEST_F(MachinesKillTest, TheGuardHandsBothFansBack) {
  Prepare("active=2\ncycle=1\nfanbeep=0 0\n", "machine = p50\nload = 10\n");
  PinCpu(57);
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  ASSERT_TRUE(WaitFor([&] { return Snap().fan2 == 3 && Fan() == 3; }, 10000));
  ASSERT_TRUE(WaitFor([&] { return Children(process_.dwProcessId).size() == 1; }, 5000));
  DWORD guard = Children(process_.dwProcessId)[0];
  uint32_t writes = Snap().counters.reg_writes[0x2F];
  ASSERT_TRUE(TerminateProcess(process_.hProcess, 7));
  EXPECT_TRUE(WaitGone(guard, 10000));
  SimEcState s = Snap();
  EXPECT_EQ(0x80, s.regs[0x2F]);
  EXPECT_EQ(0x80, s.fan2);
  EXPECT_EQ(0, s.regs[0x31] & 1);
  EXPECT_EQ(writes + 2, s.counters.reg_writes[0x2F]) << "one hand-back per fan";
  EXPECT_EQ(1, Count(Log(), "守护进程: 主程序在调节风扇时结束 (退出码 7)")) << Log();
}

}  // namespace
