#include "sim/simnotebook.h"

#include <string.h>

#define SIM_DSDT(name)                    \
  extern const uint8_t kSimDsdt_##name[]; \
  extern const size_t kSimDsdtSize_##name;
SIM_DSDT(t43)
SIM_DSDT(p50)
SIM_DSDT(l380)
SIM_DSDT(newer_ec)
SIM_DSDT(hfsp_elsewhere)
SIM_DSDT(in_method)
#undef SIM_DSDT

namespace {

// Identity strings as these models' firmware gives them (BIOS ids of the
// families' public BIOS updates); the tables are sim/dsdt's.
const SimNotebook kMachines[] = {
    {"t43", "IBM ThinkPad T43: HFSP at 0x2F", "1YET65WW (1.29 )", "IBM", "", "ThinkPad T43",
     "2668F8G", kSimDsdt_t43, kSimDsdtSize_t43},
    {"t43_07", "the T43, its EC starting at 0x07", "1YET65WW (1.29 )", "IBM", "", "ThinkPad T43",
     "2668F8G", kSimDsdt_t43, kSimDsdtSize_t43},
    {"newer_ec", "ThinkPad T480: an EC of revision 3 or more", "N24ET56W (1.31 )", "LENOVO",
     "ThinkPad T480", "ThinkPad T480", "20L5CTO1WW", kSimDsdt_newer_ec, kSimDsdtSize_newer_ec},
    {"p50", "ThinkPad P50: two fans, the select at 0x31", "N1EET82W (1.55 )", "LENOVO",
     "ThinkPad P50", "ThinkPad P50", "20EN0013US", kSimDsdt_p50, kSimDsdtSize_p50},
    {"l380", "ThinkPad L380: fan through 0x93-0x98, nothing at 0x2F", "R0RET56W (1.33 )", "LENOVO",
     "ThinkPad L380", "ThinkPad L380", "20M5CTO1WW", kSimDsdt_l380, kSimDsdtSize_l380},
    {"unknown_maker", "a notebook of another maker", "F.42", "Hewlett-Packard", "103C_5336AN",
     "A0001D02", "HP EliteBook 8460p", kSimDsdt_t43, kSimDsdtSize_t43},
    {"no_dsdt", "the T43 without a DSDT in the registry", "1YET65WW (1.29 )", "IBM", "",
     "ThinkPad T43", "2668F8G", nullptr, 0},
    // Cut short: its header's length lies beyond the bytes.
    {"bad_dsdt", "the T43 with a DSDT cut short", "1YET65WW (1.29 )", "IBM", "", "ThinkPad T43",
     "2668F8G", kSimDsdt_t43, 100},
};

struct Table {
  const char* name;
  const uint8_t* bytes;
  const size_t* size;
};

const Table kTables[] = {
    {"t43", kSimDsdt_t43, &kSimDsdtSize_t43},
    {"p50", kSimDsdt_p50, &kSimDsdtSize_p50},
    {"l380", kSimDsdt_l380, &kSimDsdtSize_l380},
    {"newer_ec", kSimDsdt_newer_ec, &kSimDsdtSize_newer_ec},
    {"hfsp_elsewhere", kSimDsdt_hfsp_elsewhere, &kSimDsdtSize_hfsp_elsewhere},
    {"in_method", kSimDsdt_in_method, &kSimDsdtSize_in_method},
};

}  // namespace

const uint8_t* SimDsdtTable(const char* name, size_t* size) {
  for (const Table& t : kTables)
    if (strcmp(t.name, name) == 0) {
      *size = *t.size;
      return t.bytes;
    }
  *size = 0;
  return nullptr;
}

const SimNotebook* FindSimNotebook(const char* name) {
  for (const SimNotebook& m : kMachines)
    if (strcmp(m.name, name) == 0) return &m;
  return nullptr;
}

const SimNotebook& DefaultSimNotebook() { return kMachines[0]; }

int SimNotebookCount() { return (int)(sizeof kMachines / sizeof kMachines[0]); }

const SimNotebook& SimNotebookAt(int index) { return kMachines[index]; }
