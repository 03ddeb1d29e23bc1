#include "machine/models.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

struct ModelCase {
  const char* bios;
  const char* models;  // nullptr: the table does not name it
  int dual_fan, second_tach, other_interface, start_quirk;
};

// BIOS versions as machines report them: the family by its first characters.
const ModelCase kCases[] = {
    {"1YET65WW", "T43/T43p", 0, 0, 0, 1},
    {"78ET61WW", "IBM-era (78)", 0, 0, 0, 1},
    {"76ET40WW", "IBM-era (76)", 0, 0, 0, 1},
    {"70ET66WW", "IBM-era (70)", 0, 0, 0, 1},
    {"N1EET82W", "P50", 1, 0, 0, 0},
    {"N1DET95W", "P70", 1, 0, 0, 0},
    {"N1UET79W", "P51", 1, 0, 0, 0},
    {"N1TET63W", "P71", 1, 0, 0, 0},
    {"N2CET62W", "P52/P72", 1, 0, 0, 0},
    {"N2NET47W", "P53/P73", 1, 0, 0, 0},
    {"N2EET57W", "P1/X1 Extreme (1st gen)", 1, 0, 0, 0},
    {"N2OET50W", "P1/X1 Extreme (2nd gen)", 1, 0, 0, 0},
    {"N30ET49W", "P15/P15v (1st gen)", 1, 0, 0, 0},
    {"N37ET40W", "T15g (2nd gen)", 1, 0, 0, 0},
    {"R0RET60W", "L380", 0, 0, 1, 0},
    {"R10ET48W", "L390", 0, 0, 1, 0},
    {"R15ET46W", "L13 Yoga (1st gen)", 0, 0, 1, 0},
    {"R1FET38W", "L13 Yoga (2nd gen)", 0, 0, 1, 0},
    {"N2LET93W", "X13 Yoga (1st gen)", 0, 0, 1, 0},
    {"N2UET36W", "X13 Yoga (2nd gen)", 0, 0, 1, 0},
    {"R0TET44W", "11e Gen5 GL", 0, 0, 1, 0},
    {"R1DET31W", "11e Gen5 GL-R", 0, 0, 1, 0},
    {"R0VET41W", "11e Gen5 KL-Y", 0, 0, 1, 0},
    {"7MET48WW", "X60/X61", 0, 1, 0, 0},
    // Families the table does not name: a neighbour's prefix is no match.
    {"N1OET50W", nullptr, 0, 0, 0, 0},
    {"N1CET90W", nullptr, 0, 0, 0, 0},
    {"1XET60WW", nullptr, 0, 0, 0, 0},
    {"N2", nullptr, 0, 0, 0, 0},
    {"1", nullptr, 0, 0, 0, 0},
    {"", nullptr, 0, 0, 0, 0},
    {"1yet65ww", nullptr, 0, 0, 0, 0},  // as Windows keeps it, upper case
    {"F.27", nullptr, 0, 0, 0, 0},      // another maker's
};

TEST(ModelTable, EachFamilyHasItsRowAndNoOtherFamilyMatches) {
  for (const ModelCase& c : kCases) {
    SCOPED_TRACE(c.bios);
    const ModelTraits* row = LookUpModel(c.bios);
    if (!c.models) {
      EXPECT_EQ(row, nullptr) << row->models;
      continue;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(row->models), c.models);
    EXPECT_EQ(row->dual_fan, c.dual_fan);
    EXPECT_EQ(row->second_tach, c.second_tach);
    EXPECT_EQ(row->other_interface, c.other_interface);
    EXPECT_EQ(row->start_quirk, c.start_quirk);
    EXPECT_EQ(std::string(c.bios).compare(0, strlen(row->bios_prefix), row->bios_prefix), 0);
  }
  EXPECT_EQ(LookUpModel(nullptr), nullptr);
}

}  // namespace
