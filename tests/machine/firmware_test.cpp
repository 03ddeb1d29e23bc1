// The verdict before the first EC write, over identities and the tables the
// build compiles: which machines may be written and why not the others.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "machine/firmware.h"
#include "machine/identity.h"
#include "sim/simnotebook.h"

namespace {

MachineIdentity Identity(const char* bios, const char* maker, const char* family,
                         const char* version, const char* product) {
  MachineIdentity id;
  memset(&id, 0, sizeof id);
  snprintf(id.bios_version, sizeof id.bios_version, "%s", bios);
  snprintf(id.manufacturer, sizeof id.manufacturer, "%s", maker);
  snprintf(id.family, sizeof id.family, "%s", family);
  snprintf(id.version, sizeof id.version, "%s", version);
  snprintf(id.product, sizeof id.product, "%s", product);
  return id;
}

MachineIdentity MachineOf(const char* name) {
  const SimNotebook* m = FindSimNotebook(name);
  EXPECT_NE(nullptr, m) << name;
  return Identity(m->bios_version, m->manufacturer, m->family, m->version, m->product);
}

TEST(ThinkPadIdentity, IsDecidedByMakerAndName) {
  struct Case {
    MachineIdentity id;
    int thinkpad;
  } cases[] = {
      {MachineOf("t43"), 1},
      {MachineOf("p50"), 1},
      {MachineOf("unknown_maker"), 0},
      {Identity("N1EET82W (1.55 )", "lenovo", "", "", ""), 1},  // the BIOS id names it
      {Identity("4KCN45WW", "LENOVO", "IdeaPad 5", "Lenovo IdeaPad", "81YK"), 0},
      {Identity("1YET65WW", "", "", "", ""), 1},  // XP: the BIOS id alone
      {Identity("PTLTD - 6040000", "", "", "", ""), 0},
      {Identity("1YET65WW", "Hewlett-Packard", "", "ThinkPad T43", ""), 0},  // a maker that says so
      {Identity("", "", "", "", ""), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.thinkpad, IsThinkPad(c.id)) << c.id.bios_version << " / " << c.id.manufacturer;
}

struct VerdictCase {
  const char* machine;  // identity of this simulated machine
  const char* table;    // sim/dsdt's table, or null for none
  size_t cut;           // 0: the whole table
  int other_interface;  // the model row says so
  FirmwareVerdict verdict;
  const char* reason;
};

TEST(FirmwareCheck, GivesEachMachineItsVerdict) {
  const VerdictCase cases[] = {
      {"t43", "t43", 0, 0, FIRMWARE_CHECKED, "固件已核对: DSDT 在 EC 0x2F 声明 HFSP"},
      {"p50", "p50", 0, 0, FIRMWARE_CHECKED, "固件已核对: DSDT 在 EC 0x2F 声明 HFSP"},
      {"newer_ec", "newer_ec", 0, 0, FIRMWARE_CHECKED, "固件已核对: DSDT 在 EC 0x2F 声明 HFSP"},
      {"t43", "in_method", 0, 0, FIRMWARE_CHECKED, "固件已核对: DSDT 在 EC 0x2F 声明 HFSP"},
      {"no_dsdt", nullptr, 0, 0, FIRMWARE_UNCHECKED, "无法核对固件: 注册表中没有 DSDT"},
      {"unknown_maker", "t43", 0, 0, FIRMWARE_NOT_THINKPAD,
       "按机器标识不是 ThinkPad (制造商 \"Hewlett-Packard\", 型号 \"A0001D02\")"},
      {"unknown_maker", nullptr, 0, 0, FIRMWARE_NOT_THINKPAD,
       "按机器标识不是 ThinkPad (制造商 \"Hewlett-Packard\", 型号 \"A0001D02\")"},
      {"l380", "l380", 0, 1, FIRMWARE_OTHER_INTERFACE,
       "L380 通过其他寄存器控制风扇, 0x2F 无此用途"},
      {"l380", "l380", 0, 0, FIRMWARE_NO_HFSP, "DSDT 的 EC 区域中没有 HFSP 字段"},
      {"t43", "hfsp_elsewhere", 0, 0, FIRMWARE_NO_HFSP,
       "DSDT 的 HFSP 字段在 EC 0x30 (8 位), 不在 0x2F"},
      {"t43", "t43", 100, 0, FIRMWARE_BAD_AML, "DSDT 无法作为 AML 读取 (表长超出数据)"},
      {"t43", "t43", 20, 0, FIRMWARE_BAD_AML, "DSDT 无法作为 AML 读取 (没有 DSDT 表头)"},
  };
  for (const VerdictCase& c : cases) {
    MachineIdentity id = MachineOf(c.machine);
    ModelTraits model = {"R0P", "L380", 0, 0, (uint8_t)c.other_interface, 0};
    size_t size = 0;
    const uint8_t* bytes = c.table ? SimDsdtTable(c.table, &size) : nullptr;
    if (c.cut) size = c.cut;
    std::vector<uint8_t> copy(bytes, bytes + size);
    FirmwareCheck out;
    CheckFirmwareTable(id, &model, bytes ? copy.data() : nullptr, size, out);
    EXPECT_EQ(c.verdict, out.verdict) << c.machine << " " << (c.table ? c.table : "-");
    EXPECT_STREQ(c.reason, out.reason) << c.machine << " " << (c.table ? c.table : "-");
    EXPECT_EQ(c.verdict == FIRMWARE_CHECKED || c.verdict == FIRMWARE_UNCHECKED, out.may_write);
    EXPECT_EQ(bytes != nullptr, out.dsdt_found);
  }
}

TEST(FirmwareCheck, ReportsWhatTheTableDeclares) {
  size_t size = 0;
  const uint8_t* bytes = SimDsdtTable("p50", &size);
  FirmwareCheck out;
  CheckFirmwareTable(MachineOf("p50"), nullptr, bytes, size, out);
  EXPECT_EQ(1, out.hfsp_found);
  EXPECT_EQ(0x2Fu, out.hfsp_offset);
  EXPECT_EQ(8, out.hfsp_width);
  EXPECT_STREQ("HFNI", out.field_31);
  EXPECT_STREQ("LENOVO TP-N1E 00001550", out.table);
  EXPECT_EQ(1, out.ec_regions);
  EXPECT_EQ(5, out.ec_fields);
  EXPECT_EQ(size, out.dsdt_size);

  // The T43's 0x31 is the backlight's, named as the firmware names it.
  bytes = SimDsdtTable("t43", &size);
  CheckFirmwareTable(MachineOf("t43"), nullptr, bytes, size, out);
  EXPECT_STREQ("HBLT", out.field_31);
}

TEST(FirmwareCheck, DoesNotReadATableAboveTheLimit) {
  std::vector<uint8_t> big(FIRMWARE_DSDT_LIMIT + 1, 0);
  size_t size = 0;
  const uint8_t* t43 = SimDsdtTable("t43", &size);
  memcpy(big.data(), t43, size);
  FirmwareCheck out;
  CheckFirmwareTable(MachineOf("t43"), nullptr, big.data(), big.size(), out);
  EXPECT_EQ(FIRMWARE_BAD_AML, out.verdict);
  EXPECT_STREQ("DSDT 过大, 不予读取 (4194305 字节)", out.reason);
  EXPECT_EQ(0, out.hfsp_found);
}

}  // namespace
