// The identity and the DSDT as the program reads them from the registry,
// planted into Wine's the way the tests and the demo plant every machine.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include "machine/firmware.h"
#include "machine/identity.h"
#include "sim/simnotebook.h"

namespace {

class Registry : public ::testing::Test {
 protected:
  // Every other test of this process sees the T43 again.
  void TearDown() override { ASSERT_EQ(1, PlantSimNotebook(DefaultSimNotebook())); }

  void Plant(const char* name) {
    const SimNotebook* m = FindSimNotebook(name);
    ASSERT_NE(nullptr, m) << name;
    ASSERT_EQ(1, PlantSimNotebook(*m)) << name;
  }
};

TEST_F(Registry, ReadsThePlantedMachineOfEachScene) {
  struct Case {
    const char* machine;
    FirmwareVerdict verdict;  // with no model row
    uint32_t dsdt_size;
  } cases[] = {
      {"t43", FIRMWARE_CHECKED, 0},
      {"p50", FIRMWARE_CHECKED, 0},
      {"l380", FIRMWARE_NO_HFSP, 0},
      {"newer_ec", FIRMWARE_CHECKED, 0},
      {"no_dsdt", FIRMWARE_UNCHECKED, 0},
      {"bad_dsdt", FIRMWARE_BAD_AML, 100},
      {"unknown_maker", FIRMWARE_NOT_THINKPAD, 0},
  };
  for (const Case& c : cases) {
    Plant(c.machine);
    const SimNotebook& m = *FindSimNotebook(c.machine);
    MachineIdentity id;
    memset(&id, 'x', sizeof id);
    ReadMachineIdentity(id);
    EXPECT_STREQ(m.bios_version, id.bios_version) << c.machine;
    EXPECT_STREQ(m.manufacturer, id.manufacturer) << c.machine;
    EXPECT_STREQ(m.family, id.family) << c.machine;
    EXPECT_STREQ(m.version, id.version) << c.machine;
    EXPECT_STREQ(m.product, id.product) << c.machine;
    FirmwareCheck check;
    CheckFirmware(id, nullptr, check);
    EXPECT_EQ(c.verdict, check.verdict) << c.machine << ": " << check.reason;
    EXPECT_EQ(m.dsdt != nullptr, check.dsdt_found) << c.machine;
    EXPECT_EQ(c.dsdt_size ? c.dsdt_size : m.dsdt_size, check.dsdt_size) << c.machine;
  }
}

// XP keeps no BIOS key, only a list of the BIOS's strings.
TEST_F(Registry, FallsBackToTheXpBiosStrings) {
  Plant("t43");
  HKEY bios = NULL;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\BIOS",
                                         0, KEY_ALL_ACCESS, &bios));
  for (const char* v :
       {"BIOSVersion", "SystemManufacturer", "SystemFamily", "SystemVersion", "SystemProductName"})
    RegDeleteValueA(bios, v);
  RegCloseKey(bios);
  HKEY system = NULL;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System", 0,
                                         KEY_ALL_ACCESS, &system));
  struct Case {
    const char* list;  // the strings, each ended by a NUL
    size_t size;
    DWORD type;
    const char* bios;
    const char* maker;
  } cases[] = {
      {"IBM    - 1010\0001YET65WW (1.29 )\0\0", 33, REG_MULTI_SZ, "1YET65WW", "IBM"},
      {"LENOVO - 1550\0\0", 15, REG_MULTI_SZ, "LENOVO - 1550", "LENOVO"},
      {"1YET65WW", 8, REG_SZ, "1YET65WW", ""},  // no NUL stored
      {"PTLTD - 6040000\0\0", 17, REG_MULTI_SZ, "PTLTD - 6040000", ""},
      {"\x01\x02", 2, REG_BINARY, "", ""},  // not a text
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(system, "SystemBiosVersion", 0, c.type,
                                            (const BYTE*)c.list, (DWORD)c.size));
    MachineIdentity id;
    ReadMachineIdentity(id);
    EXPECT_STREQ(c.bios, id.bios_version) << c.list;
    EXPECT_STREQ(c.maker, id.manufacturer) << c.list;
    EXPECT_STREQ("", id.version) << c.list;
  }
  RegDeleteValueA(system, "SystemBiosVersion");
  RegCloseKey(system);
}

TEST_F(Registry, CutsLongValuesToTheirField) {
  Plant("t43");
  HKEY bios = NULL;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\BIOS",
                                         0, KEY_ALL_ACCESS, &bios));
  char text[600];
  memset(text, 'A', sizeof text);
  text[0] = ' ';  // padding goes
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(bios, "SystemVersion", 0, REG_SZ, (const BYTE*)text,
                                          sizeof text));  // and no NUL
  RegCloseKey(bios);
  MachineIdentity id;
  ReadMachineIdentity(id);
  EXPECT_EQ(std::string(IDENTITY_TEXT - 1, 'A'), id.version);
  EXPECT_STREQ("1YET65WW (1.29 )", id.bios_version);
}

}  // namespace
