// Who made this notebook and which firmware it runs, as Windows keeps it in
// the registry: HKLM\HARDWARE\DESCRIPTION\System\BIOS on Vista and later,
// SystemBiosVersion under HKLM\HARDWARE\DESCRIPTION\System on XP.
#ifndef QUORVEL_MACHINE_IDENTITY_H
#define QUORVEL_MACHINE_IDENTITY_H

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

#endif
