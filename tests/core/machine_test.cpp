// What the start makes of the machine: identity, model row, firmware verdict
// and TrustEc, and the line of the EC's revision.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "core/machineplan.h"

namespace {

const ModelTraits kT43 = {"1Y", "T43/T43p", 0, 0, 0, 1};
const ModelTraits kP50 = {"N1E", "P50", 1, 0, 0, 0};
const ModelTraits kL380 = {"R0R", "L380", 0, 0, 1, 0};

FirmwareCheck Verdict(FirmwareVerdict verdict) {
  FirmwareCheck c;
  memset(&c, 0, sizeof c);
  c.verdict = verdict;
  c.may_write = verdict == FIRMWARE_CHECKED || verdict == FIRMWARE_UNCHECKED;
  snprintf(c.reason, sizeof c.reason, "verdict %d", (int)verdict);
  return c;
}

TEST(PlanMachine, TheVerdictTheModelAndTrustEcDecideWhatMayBeWritten) {
  struct {
    const ModelTraits* model;
    FirmwareVerdict verdict;
    int trust_ec;
    int may_write, dual_fan, second_tach;
    int start_quirk;
    const char* firmware_line;
  } const cases[] = {
      {&kT43, FIRMWARE_CHECKED, 0, 1, 0, 0, 1, "固件检查: verdict 0"},
      {&kT43, FIRMWARE_UNCHECKED, 0, 1, 0, 0, 1, "固件检查: verdict 1"},
      {&kP50, FIRMWARE_CHECKED, 0, 1, 1, 0, 0, "固件检查: verdict 0"},
      {nullptr, FIRMWARE_CHECKED, 0, 1, 0, 0, 0, "固件检查: verdict 0"},
      {nullptr, FIRMWARE_NOT_THINKPAD, 0, 0, 0, 0, 0, "固件检查: verdict 2; 只监视, 不写 EC"},
      {&kP50, FIRMWARE_NO_HFSP, 0, 0, 0, 0, 0, "固件检查: verdict 4; 只监视, 不写 EC"},
      {&kT43, FIRMWARE_BAD_AML, 0, 0, 0, 0, 0, "固件检查: verdict 5; 只监视, 不写 EC"},
      // The owner's word: a firmware the check does not recognise is regulated.
      {&kP50, FIRMWARE_NO_HFSP, 1, 1, 1, 0, 0, "固件检查: verdict 4; TrustEc=1: 仍然调节风扇"},
      {nullptr, FIRMWARE_NOT_THINKPAD, 1, 1, 0, 0, 0,
       "固件检查: verdict 2; TrustEc=1: 仍然调节风扇"},
      {&kT43, FIRMWARE_BAD_AML, 2, 0, 0, 0, 0, "固件检查: verdict 5; 只监视, 不写 EC"},
      // Where 0x2F means nothing no word of the owner's makes it mean something.
      {&kL380, FIRMWARE_OTHER_INTERFACE, 0, 0, 0, 0, 0, "固件检查: verdict 3; 只监视, 不写 EC"},
      {&kL380, FIRMWARE_OTHER_INTERFACE, 1, 0, 0, 0, 0, "固件检查: verdict 3; 只监视, 不写 EC"},
      {&kL380, FIRMWARE_CHECKED, 1, 0, 0, 0, 0, "固件检查: verdict 0; 只监视, 不写 EC"},
  };
  MachineIdentity id;
  memset(&id, 0, sizeof id);
  snprintf(id.manufacturer, sizeof id.manufacturer, "LENOVO");
  snprintf(id.bios_version, sizeof id.bios_version, "N1EET82W");
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const auto& c = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    FirmwareCheck check = Verdict(c.verdict);
    MachinePlan plan;
    PlanMachine(id, c.model, check, c.trust_ec, plan);
    EXPECT_EQ(c.may_write, plan.ec.may_write);
    EXPECT_EQ(c.dual_fan, plan.ec.dual_fan);
    EXPECT_EQ(c.second_tach, plan.ec.second_tach);
    EXPECT_EQ(EC_REVISION_WANTED, plan.ec.revision_state);
    EXPECT_EQ(c.start_quirk, plan.start_quirk);
    EXPECT_EQ(!c.may_write, plan.watch_only);
    EXPECT_EQ(c.may_write ? "" : check.reason, std::string(plan.watch_reason));
    ASSERT_EQ(3, plan.line_count);
    EXPECT_EQ("机器: LENOVO / - / - / -, BIOS N1EET82W", std::string(plan.lines[0]));
    EXPECT_EQ(c.firmware_line, std::string(plan.lines[2]));
  }
}

TEST(PlanMachine, TheModelRowAndTheRevisionAreLoggedAsFound) {
  MachineIdentity id;
  memset(&id, 0, sizeof id);
  FirmwareCheck check = Verdict(FIRMWARE_CHECKED);
  MachinePlan plan;
  PlanMachine(id, &kP50, check, 0, plan);
  EXPECT_EQ("机器: - / - / - / -, BIOS -", std::string(plan.lines[0]));
  EXPECT_EQ("型号表: N1E (P50): 双风扇", std::string(plan.lines[1]));
  PlanMachine(id, &kT43, check, 0, plan);
  EXPECT_EQ("型号表: 1Y (T43/T43p): 启动时 0x2F 可能为 0x07", std::string(plan.lines[1]));
  PlanMachine(id, nullptr, check, 0, plan);
  EXPECT_EQ("型号表: 未列出 (按单风扇处理)", std::string(plan.lines[1]));

  struct {
    int32_t state, eight;
    uint8_t revision;
    const char* line;  // NULL: none yet
  } const revisions[] = {
      {EC_REVISION_WANTED, 0, 0, NULL},
      {EC_REVISION_UNWANTED, 0, 0, NULL},
      {EC_REVISION_READ, 1, 3, "EC 版本 (0xEF): 0x03, 8 个温度感应器"},
      {EC_REVISION_READ, 0, 0, "EC 版本 (0xEF): 0x00, 12 个温度感应器"},
      {EC_REVISION_FAILED, 0, 0, "EC 版本 (0xEF): 无法读取, 按 12 个温度感应器"},
  };
  for (const auto& r : revisions) {
    EcMachine ec = {1, 0, 0, r.eight, r.state, r.revision};
    char line[MACHINE_LINE_SIZE] = "";
    EXPECT_EQ(r.line != NULL, FormatRevisionLine(line, sizeof line, ec));
    if (r.line) {
      EXPECT_EQ(r.line, std::string(line));
    }
  }
}

}  // namespace
