// The program's EC layer against each machine the simulated EC plays: the
// sensor layout its revision names, both fans of a dual-fan model, the one
// gate of every write of 0x2F and 0x31, and the start at 0x07.
#include <gtest/gtest.h>

#include <string.h>

#include "ec/ecmachine.h"
#include "ec/handback.h"
#include "tests/sim/sim_fixture.h"

namespace {

struct MachineRun : SimPorts {
  explicit MachineRun(const char* machine) {
    ResetEcMachine();
    char settings[64];
    snprintf(settings, sizeof settings, "machine = %s\nload = 10\n", machine);
    EXPECT_EQ(0, SimLoadSettings(ec, settings)) << ec.note;
    SimRestart(ec);
  }
  ~MachineRun() { ResetEcMachine(); }
  uint32_t Writes(int reg) const { return ec.counters.reg_writes[reg]; }
  uint32_t AllWrites() const { return ec.counters.write_transactions; }
};

// What the start learns of each machine, and what one reading and one
// command then do there. `told` is what the program was told of the machine.
struct Case {
  const char* machine;
  EcMachine told;
  int revision;       // register 0xEF
  int verified;       // a reading verifies
  int sensors;        // SensorCount of it
  int two_speeds;     // the reading's second fan
  int taken;          // level 3 written and read back on every fan
  uint32_t writes2f;  // WR_EC of 0x2F that the command and the hand-back made
  uint32_t writes31;  // WR_EC of 0x31 over everything: two a pass, two a command
};

const Case kCases[] = {
    // The T43 as always: twelve sensors, one fan, 0x31 never written.
    {"t43", {1, 0, 0, 0, EC_REVISION_UNWANTED, 0}, 0, 1, 12, 0, 1, 2, 0},
    // A newer EC read with the T43's twelve sensors: its bytes above 0x80 at
    // 0xC0.. fail every reading, as the program did before it knew the layout.
    {"newer_ec", {1, 0, 0, 0, EC_REVISION_UNWANTED, 0}, 3, 0, 0, 0, 1, 2, 0},
    {"newer_ec", {1, 0, 0, 1, EC_REVISION_UNWANTED, 0}, 3, 1, 8, 0, 1, 2, 0},
    // Both fans by their select, each read back; the first selected after.
    {"p50", {1, 1, 0, 1, EC_REVISION_UNWANTED, 0}, 3, 1, 8, TWO_FANS, 1, 4, 8},
    // Told nothing of the second fan, the program leaves it to the firmware.
    {"p50", {1, 0, 0, 1, EC_REVISION_UNWANTED, 0}, 3, 1, 8, 0, 1, 2, 0},
    // Watch only: nothing is ever written, not even the select.
    {"p50", {0, 1, 0, 1, EC_REVISION_UNWANTED, 0}, 3, 1, 8, 0, 0, 0, 0},
    {"l380", {0, 0, 0, 1, EC_REVISION_UNWANTED, 0}, 3, 1, 8, 0, 0, 0, 0},
    {"t43", {0, 0, 0, 0, EC_REVISION_UNWANTED, 0}, 0, 1, 12, 0, 0, 0, 0},
};

TEST(SimMachines, EachMachineReadsAndIsWrittenAsItsRowSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.machine << " may_write " << c.told.may_write << " dual "
                                    << c.told.dual_fan << " eight " << c.told.eight_sensors);
    MachineRun run(c.machine);
    uint8_t revision = 0xFF;
    ASSERT_EQ(1, readec(EC_REG_REVISION, &revision));
    EXPECT_EQ(c.revision, revision);
    EXPECT_EQ(c.revision >= 3, EightSensorRevision(revision));
    ec_machine = c.told;

    EcSnapshot r;
    memset(&r, 0, sizeof r);
    EXPECT_EQ(c.verified, VerifiedReading(r));
    if (c.verified) {
      EXPECT_EQ(c.sensors, SensorCount(r));
      EXPECT_EQ(c.two_speeds, r.two_speeds);
      for (int i = 0; i < SensorCount(r); i++) EXPECT_LE(r.sensor_temp[i], 0x80);
      if (c.two_speeds) {
        EXPECT_EQ(0x80, r.fan2_control);
      }
    }

    uint8_t byte = 0;
    int read_ok = 0;
    WriteFanControl(3, &byte, &read_ok);
    EXPECT_EQ(c.taken, read_ok && byte == 3);
    EXPECT_EQ(c.taken ? 3 : 0x80, SimHostRead(run.ec, 0x2F));
    EXPECT_EQ(c.told.dual_fan && c.taken ? 3 : 0x80, run.ec.fan2);
    EXPECT_EQ(0, run.ec.regs[0x31] & 1) << "the first fan selected after the command";

    EXPECT_EQ(c.told.may_write, HandBackFan(1, 0, &byte, &read_ok));
    EXPECT_EQ(0x80, run.ec.regs[0x2F]);
    EXPECT_EQ(0x80, run.ec.fan2);
    EXPECT_EQ(c.writes2f, run.Writes(0x2F));
    EXPECT_EQ(c.writes31, run.Writes(0x31));
    if (!c.told.may_write) {
      EXPECT_EQ(0u, run.AllWrites());
    }
  }
}

// The gate, register by register: 0x31 only with a second fan, and nothing
// else at all, however it is asked.
TEST(SimMachines, TheGateLetsOnlyTheFanRegistersThroughAndTheSelectOnlyWithASecondFan) {
  struct {
    EcMachine told;
    int reg, passes;
  } const cases[] = {
      {{1, 0, 0, 0, EC_REVISION_UNWANTED, 0}, 0x2F, 1},
      {{1, 0, 0, 0, EC_REVISION_UNWANTED, 0}, 0x31, 0},
      {{1, 1, 0, 0, EC_REVISION_UNWANTED, 0}, 0x31, 1},
      {{1, 0, 1, 0, EC_REVISION_UNWANTED, 0}, 0x31, 1},
      {{0, 1, 0, 0, EC_REVISION_UNWANTED, 0}, 0x31, 0},
      {{0, 0, 0, 0, EC_REVISION_UNWANTED, 0}, 0x2F, 0},
      {{1, 1, 0, 0, EC_REVISION_UNWANTED, 0}, 0x30, 0},
      {{1, 1, 0, 0, EC_REVISION_UNWANTED, 0}, 0xEF, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "reg " << c.reg << " may_write " << c.told.may_write
                                    << " dual " << c.told.dual_fan);
    MachineRun run("t43");
    ec_machine = c.told;
    EXPECT_EQ(c.passes, writefanreg(c.reg, 0x80));
    EXPECT_EQ((uint32_t)c.passes, run.AllWrites());
  }
}

// A first reading of 0x07 while the firmware's curve runs, set right by the
// first write; the T43 of today never reads so.
TEST(SimMachines, TheStartAtSevenRunsTheCurveUntilTheFirstWrite) {
  MachineRun run("t43_07");
  EcSnapshot r;
  ASSERT_EQ(1, VerifiedReading(r));
  EXPECT_EQ(0x07, r.fan_control);
  SimAdvance(run.ec, 20 * 1000);
  ASSERT_EQ(1, VerifiedReading(r));
  EXPECT_EQ(0x07, r.fan_control);
  EXPECT_EQ(0, r.fan_rpm_low | r.fan_rpm_high << 8)
      << "idle: the curve stands the fan, level 7 would not";
  uint8_t byte = 0;
  int read_ok = 0;
  WriteFanControl(2, &byte, &read_ok);
  SimAdvance(run.ec, 20 * 1000);
  ASSERT_EQ(1, VerifiedReading(r));
  EXPECT_EQ(2400, r.fan_rpm_low | r.fan_rpm_high << 8);
  EXPECT_EQ(0u, run.Writes(0x31));
}

// On the L380 register 0x2F means nothing: a level written there changes
// no fan.
TEST(SimMachines, TheOtherInterfaceIgnoresTheFanByte) {
  MachineRun run("l380");
  SimAdvance(run.ec, 10 * 1000);
  int before = run.ec.regs[0x84] | run.ec.regs[0x85] << 8;
  ASSERT_EQ(1, writeec(0x2F, 7));
  SimAdvance(run.ec, 20 * 1000);
  EXPECT_EQ(before, run.ec.regs[0x84] | run.ec.regs[0x85] << 8);
}

// The revision, read once where it is wanted, decides the layout; an EC
// that does not answer keeps the twelve sensors, and is not asked again.
TEST(SimMachines, TheRevisionIsReadOnceAndDecidesTheLayout) {
  struct {
    const char* machine;
    int dead, bus_held;
    int32_t state, eight;
  } const cases[] = {
      {"t43", 0, 1, EC_REVISION_READ, 0},        {"newer_ec", 0, 1, EC_REVISION_READ, 1},
      {"p50", 0, 1, EC_REVISION_READ, 1},        {"newer_ec", 1, 1, EC_REVISION_FAILED, 0},
      {"newer_ec", 0, 0, EC_REVISION_FAILED, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.machine << " dead " << c.dead << " bus " << c.bus_held);
    MachineRun run(c.machine);
    if (c.dead) SimApplySetting(run.ec, "fault_dead", "on");
    ec_machine.revision_state = EC_REVISION_WANTED;
    ReadRevisionOnce(c.bus_held);
    EXPECT_EQ(c.state, ec_machine.revision_state);
    EXPECT_EQ(c.eight, ec_machine.eight_sensors);
    uint32_t reads = run.ec.counters.read_transactions;
    SimApplySetting(run.ec, "fault_dead", "off");
    ReadRevisionOnce(1);
    EXPECT_EQ(c.state, ec_machine.revision_state) << "once";
    EXPECT_EQ(reads, run.ec.counters.read_transactions);
  }
}

}  // namespace
