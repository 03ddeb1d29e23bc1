// Planting a simulated machine into the registry of the running Wine server.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "sim/simnotebook.h"

namespace {

HKEY CreateVolatile(HKEY parent, const char* name) {
  HKEY key = NULL;
  if (RegCreateKeyExA(parent, name, 0, NULL, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, NULL, &key,
                      NULL) != ERROR_SUCCESS)
    return NULL;
  return key;
}

// A key and all below it; XP has no call for that.
void DeleteTree(HKEY parent, const char* name) {
  HKEY key = NULL;
  if (RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  char sub[256];
  for (int guard = 0; guard < 1000; guard++) {
    DWORD length = sizeof sub;
    if (RegEnumKeyExA(key, 0, sub, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    DeleteTree(key, sub);
  }
  RegCloseKey(key);
  RegDeleteKeyA(parent, name);
}

// A header text without its blank padding, as a key's name.
void HeaderName(const uint8_t* bytes, size_t length, char* out) {
  memcpy(out, bytes, length);
  out[length] = '\0';
  for (size_t i = length; i > 0 && (out[i - 1] == ' ' || out[i - 1] == '\0'); i--)
    out[i - 1] = '\0';
}

int SetText(HKEY key, const char* name, const char* value) {
  return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1) ==
         ERROR_SUCCESS;
}

}  // namespace

int PlantSimNotebook(const SimNotebook& m) {
  HKEY bios = CreateVolatile(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\BIOS");
  if (!bios) return 0;
  int ok = SetText(bios, "BIOSVersion", m.bios_version) &&
           SetText(bios, "SystemManufacturer", m.manufacturer) &&
           SetText(bios, "SystemFamily", m.family) && SetText(bios, "SystemVersion", m.version) &&
           SetText(bios, "SystemProductName", m.product);
  RegCloseKey(bios);
  if (!ok) return 0;
  DeleteTree(HKEY_LOCAL_MACHINE, "HARDWARE\\ACPI\\DSDT");
  if (!m.dsdt) return 1;
  if (m.dsdt_size < 28) return 0;
  char oem[8], table[12], revision[12];
  HeaderName(m.dsdt + 10, 6, oem);
  HeaderName(m.dsdt + 16, 8, table);
  snprintf(
      revision, sizeof revision, "%08X",
      (unsigned)(m.dsdt[24] | m.dsdt[25] << 8 | m.dsdt[26] << 16 | (unsigned)m.dsdt[27] << 24));
  HKEY key = CreateVolatile(HKEY_LOCAL_MACHINE, "HARDWARE\\ACPI");
  const char* path[] = {"DSDT", oem, table, revision};
  for (const char* name : path) {
    if (!key) return 0;
    HKEY sub = CreateVolatile(key, name);
    RegCloseKey(key);
    key = sub;
  }
  if (!key) return 0;
  ok = RegSetValueExA(key, "00000000", 0, REG_BINARY, m.dsdt, (DWORD)m.dsdt_size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}
