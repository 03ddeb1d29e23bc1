#include "machine/models.h"

#include <string.h>

namespace {

// From the fan quirk table of Linux's drivers/platform/x86/thinkpad_acpi.c
// and the families its documentation (admin-guide/laptops/thinkpad-acpi.rst)
// names. There the IBM-era start quirk and "7M" are matched on the EC's
// firmware version; the first two characters are the same family's in the
// BIOS version ("1YET65WW" on a T43). Its second-tachometer row "N1" is
// left out: that prefix also covers families the same table gives one fan
// or none, and reading a second speed means writing 0x31.
//   prefix  models                              dual 2nd-tach other start
const ModelTraits kModels[] = {
    {"N1D", "P70", 1, 0, 0, 0},
    {"N1E", "P50", 1, 0, 0, 0},
    {"N1T", "P71", 1, 0, 0, 0},
    {"N1U", "P51", 1, 0, 0, 0},
    {"N2C", "P52/P72", 1, 0, 0, 0},
    {"N2N", "P53/P73", 1, 0, 0, 0},
    {"N2E", "P1/X1 Extreme (1st gen)", 1, 0, 0, 0},
    {"N2O", "P1/X1 Extreme (2nd gen)", 1, 0, 0, 0},
    {"N30", "P15/P15v (1st gen)", 1, 0, 0, 0},
    {"N37", "T15g (2nd gen)", 1, 0, 0, 0},
    {"R1F", "L13 Yoga (2nd gen)", 0, 0, 1, 0},
    {"N2U", "X13 Yoga (2nd gen)", 0, 0, 1, 0},
    {"R0R", "L380", 0, 0, 1, 0},
    {"R15", "L13 Yoga (1st gen)", 0, 0, 1, 0},
    {"R10", "L390", 0, 0, 1, 0},
    {"N2L", "X13 Yoga (1st gen)", 0, 0, 1, 0},
    {"R0T", "11e Gen5 GL", 0, 0, 1, 0},
    {"R1D", "11e Gen5 GL-R", 0, 0, 1, 0},
    {"R0V", "11e Gen5 KL-Y", 0, 0, 1, 0},
    {"1Y", "T43/T43p", 0, 0, 0, 1},
    {"78", "IBM-era (78)", 0, 0, 0, 1},
    {"76", "IBM-era (76)", 0, 0, 0, 1},
    {"70", "IBM-era (70)", 0, 0, 0, 1},
    {"7M", "X60/X61", 0, 1, 0, 0},
};

}  // namespace

const ModelTraits* LookUpModel(const char* bios_version) {
  if (!bios_version) return nullptr;
  for (const ModelTraits& row : kModels) {
    size_t n = strlen(row.bios_prefix);
    if (strncmp(bios_version, row.bios_prefix, n) == 0) return &row;
  }
  return nullptr;
}
