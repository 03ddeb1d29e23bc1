// Who made this notebook and which firmware it runs, as Windows keeps it in
// the registry: HKLM\HARDWARE\DESCRIPTION\System\BIOS on Vista and later,
// SystemBiosVersion under HKLM\HARDWARE\DESCRIPTION\System on XP.
#ifndef QUORVEL_MACHINE_IDENTITY_H
#define QUORVEL_MACHINE_IDENTITY_H

#include <stddef.h>

enum { IDENTITY_TEXT = 64 };

struct MachineIdentity {
  char bios_version[IDENTITY_TEXT];  // "1YET65WW" on a T43; "" when not found
  char manufacturer[IDENTITY_TEXT];  // SystemManufacturer: "IBM", "LENOVO", ...
  char family[IDENTITY_TEXT];        // SystemFamily
  char version[IDENTITY_TEXT];       // SystemVersion: "ThinkPad T43" on some
  char product[IDENTITY_TEXT];       // SystemProductName
};

// Fills every field, each cut to fit and terminated; a value not found is "".
void ReadMachineIdentity(MachineIdentity& out);

// Window-free. 1 when the first `length` bytes of `word` look like a ThinkPad
// BIOS id: two or three letters or digits, "ET", two more ("1YET65WW",
// "N1EET82W").
int IsThinkPadBiosId(const char* word, size_t length);

// Window-free. A ThinkPad by its identity: made by IBM or LENOVO and named a
// ThinkPad by its family, version or product, or by its BIOS id; on XP,
// where only the BIOS strings are kept, by the BIOS id alone.
int IsThinkPad(const MachineIdentity& id);

#endif
