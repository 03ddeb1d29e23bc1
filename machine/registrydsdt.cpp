// The DSDT as Windows keeps it: below HKLM\HARDWARE\ACPI\DSDT one key for
// the OEM id, in it one for the table id, in that one for the revision,
// holding the table as the binary value "00000000".
#include <windows.h>
#include <stdlib.h>

#include "machine/firmware.h"

namespace {

// The first subkey of `key`, opened; null when there is none.
HKEY FirstSubkey(HKEY key) {
  char name[256];
  DWORD length = sizeof name;
  if (RegEnumKeyExA(key, 0, name, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) return NULL;
  HKEY sub = NULL;
  if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) return NULL;
  return sub;
}

}  // namespace

void CheckFirmware(const MachineIdentity& id, const ModelTraits* model, FirmwareCheck& out) {
  HKEY key = NULL;
  uint8_t* aml = NULL;
  DWORD size = 0;
  int too_big = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\ACPI\\DSDT", 0, KEY_READ, &key) ==
      ERROR_SUCCESS) {
    for (int level = 0; level < 3 && key; level++) {
      HKEY sub = FirstSubkey(key);
      RegCloseKey(key);
      key = sub;
    }
  }
  if (key) {
    DWORD type = 0;
    if (RegQueryValueExA(key, "00000000", NULL, &type, NULL, &size) == ERROR_SUCCESS &&
        type == REG_BINARY) {
      too_big = size > FIRMWARE_DSDT_LIMIT;
      // One byte more, so a value that grew since its size was asked fails.
      aml = too_big ? NULL : (uint8_t*)malloc(size + 1);
      DWORD got = size + 1;
      if (aml && (RegQueryValueExA(key, "00000000", NULL, &type, aml, &got) != ERROR_SUCCESS ||
                  got != size)) {
        free(aml);
        aml = NULL;
      }
    }
    RegCloseKey(key);
  }
  if (too_big) {
    // Only the size is looked at; no byte is read.
    static const uint8_t none = 0;
    CheckFirmwareTable(id, model, &none, size, out);
  } else {
    CheckFirmwareTable(id, model, aml, aml ? size : 0, out);
  }
  free(aml);
}
