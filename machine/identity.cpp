// The notebook's identity from the registry, read once and bounded: every
// value is cut to its field and a value of the wrong type is taken as absent.
#include "machine/identity.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Copies `length` bytes of `text` into `out` (IDENTITY_TEXT bytes) without
// the blanks some firmware pads its strings with. 1 when anything is left.
int CopyTrimmed(const char* text, size_t length, char* out) {
  while (length > 0 && *text == ' ') ++text, --length;
  while (length > 0 && text[length - 1] == ' ') --length;
  if (length >= IDENTITY_TEXT) length = IDENTITY_TEXT - 1;
  memcpy(out, text, length);
  out[length] = '\0';
  return length > 0;
}

enum { VALUE_LIMIT = 64 * 1024 };  // a larger value is no identity string

// A value's text on the heap (free it), ended by two NULs whatever the
// stored data holds, its size in `size` without them. Null when the value
// is missing, not a text, or over VALUE_LIMIT.
char* ReadValue(HKEY key, const char* name, DWORD* type, DWORD* size) {
  DWORD asked = 0;
  if (RegQueryValueExA(key, name, NULL, type, NULL, &asked) != ERROR_SUCCESS) return NULL;
  if (*type != REG_SZ && *type != REG_MULTI_SZ && *type != REG_EXPAND_SZ) return NULL;
  if (asked > VALUE_LIMIT) return NULL;
  char* value = (char*)malloc(asked + 2);
  DWORD got = asked;
  if (!value || RegQueryValueExA(key, name, NULL, type, (BYTE*)value, &got) != ERROR_SUCCESS ||
      got > asked) {
    free(value);
    return NULL;
  }
  value[got] = '\0';
  value[got + 1] = '\0';
  *size = got;
  return value;
}

int ReadText(HKEY key, const char* name, char* out) {
  out[0] = '\0';
  DWORD type = 0, size = 0;
  char* value = ReadValue(key, name, &type, &size);
  if (!value) return 0;
  int found = CopyTrimmed(value, strlen(value), out);
  free(value);
  return found;
}

// The first word of `text` that looks like a BIOS id into `out`. 1 if found.
int FindBiosId(const char* text, char* out) {
  for (const char* w = text; *w;) {
    while (*w == ' ' || *w == '-') ++w;
    size_t n = strcspn(w, " -");
    if (n > 0 && IsThinkPadBiosId(w, n)) return CopyTrimmed(w, n, out);
    w += n;
  }
  return 0;
}

// XP keeps the BIOS's own strings as a list ("IBM - 1010", "1YET65WW (1.29 )"
// and the like): the BIOS id where one of them holds one, else the first;
// a first word IBM or LENOVO names the maker.
void ReadXpBios(HKEY key, MachineIdentity& out) {
  DWORD type = 0, size = 0;
  char* value = ReadValue(key, "SystemBiosVersion", &type, &size);
  if (!value) return;
  CopyTrimmed(value, strlen(value), out.bios_version);
  const char* end = value + size;
  for (const char* s = value; s < end && *s; s += strlen(s) + 1) {
    if (FindBiosId(s, out.bios_version)) break;
    if (type != REG_MULTI_SZ) break;
  }
  size_t n = strcspn(value, " -");
  if ((n == 3 && strncmp(value, "IBM", 3) == 0) || (n == 6 && strncmp(value, "LENOVO", 6) == 0))
    CopyTrimmed(value, n, out.manufacturer);
  free(value);
}

HKEY OpenKey(const char* path) {
  HKEY key = NULL;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return NULL;
  return key;
}

}  // namespace

void ReadMachineIdentity(MachineIdentity& out) {
  memset(&out, 0, sizeof out);
  if (HKEY bios = OpenKey("HARDWARE\\DESCRIPTION\\System\\BIOS")) {
    ReadText(bios, "BIOSVersion", out.bios_version);
    ReadText(bios, "SystemManufacturer", out.manufacturer);
    ReadText(bios, "SystemFamily", out.family);
    ReadText(bios, "SystemVersion", out.version);
    ReadText(bios, "SystemProductName", out.product);
    RegCloseKey(bios);
  }
  if (out.bios_version[0] == '\0') {
    if (HKEY system = OpenKey("HARDWARE\\DESCRIPTION\\System")) {
      ReadXpBios(system, out);
      RegCloseKey(system);
    }
  }
}
