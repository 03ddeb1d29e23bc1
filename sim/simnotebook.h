// The notebooks the simulation can be: what Windows would show of each in
// its registry (the identity strings and the DSDT), by the scene's name.
// Every Wine prefix of the tests and the demo shows the T43 unless told
// otherwise: scripts/wine-run.sh plants it before the program starts.
#ifndef QUORVEL_SIM_SIMNOTEBOOK_H
#define QUORVEL_SIM_SIMNOTEBOOK_H

#include <stddef.h>
#include <stdint.h>

struct SimNotebook {
  const char* name;  // the scene's: "t43", "p50", ...
  const char* what;  // one line for simctl's list
  const char* bios_version;
  const char* manufacturer;
  const char* family;
  const char* version;
  const char* product;
  const uint8_t* dsdt;  // null: no DSDT in the registry
  size_t dsdt_size;     // the bytes planted: fewer than the table's for a broken one
};

// The row of that name, or null.
const SimNotebook* FindSimNotebook(const char* name);
// The T43, as every run shows it unless told otherwise.
const SimNotebook& DefaultSimNotebook();
int SimNotebookCount();
const SimNotebook& SimNotebookAt(int index);

// A table compiled from sim/dsdt/<name>.dsl, or null.
const uint8_t* SimDsdtTable(const char* name, size_t* size);

// Windows: puts the machine into HKLM\HARDWARE, as Windows fills it at
// boot: the BIOS key's values and HARDWARE\ACPI\DSDT, both volatile (Wine
// rebuilds HKLM\HARDWARE whenever its server starts, and refuses a lasting
// key below a volatile one). Any DSDT planted before goes. 1 on success.
int PlantSimNotebook(const SimNotebook& machine);

#endif
