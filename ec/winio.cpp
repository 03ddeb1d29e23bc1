#include "ec/winio.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

namespace {

// 32-bit __stdcall exports; their results are C++ bool, so only the low 8
// bits of EAX carry the answer.
typedef uint32_t(__stdcall* InitFn)();
typedef void(__stdcall* ShutdownFn)();
typedef uint32_t(__stdcall* GetFn)(uint16_t port, uint32_t* value, uint8_t size);
typedef uint32_t(__stdcall* SetFn)(uint16_t port, uint32_t value, uint8_t size);

struct Driver {
  HMODULE module;
  InitFn init;
  ShutdownFn shutdown;
  GetFn get;
  SetFn set;
  bool open;
  bool gate_ready;
  CRITICAL_SECTION gate;
};

Driver driver;

void EnsureGate() {
  if (!driver.gate_ready) {
    InitializeCriticalSection(&driver.gate);
    driver.gate_ready = true;
  }
}

bool Bind(HMODULE module) {
  driver.init = (InitFn)(void*)GetProcAddress(module, "InitializeWinIo");
  driver.shutdown = (ShutdownFn)(void*)GetProcAddress(module, "ShutdownWinIo");
  driver.get = (GetFn)(void*)GetProcAddress(module, "GetPortVal");
  driver.set = (SetFn)(void*)GetProcAddress(module, "SetPortVal");
  return driver.init && driver.shutdown && driver.get && driver.set;
}

HMODULE LoadFromFolder(const char* folder, const char* name) {
  char path[MAX_PATH];
  int n = snprintf(path, sizeof path, "%s\\%s", folder, name);
  if (n < 0 || n >= (int)sizeof path) return NULL;
  // Full path, and the DLL's own dependencies from its folder: never the
  // search path, which could hand us another file of the same name.
  return LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

int InitializeWinIoFrom(const char* folder) {
  EnsureGate();
  if (driver.module) return driver.open ? 1 : 0;
  static const char* const kNames[] = {"WinIo.dll", "WinIo32.dll"};
  for (const char* name : kNames) {
    HMODULE module = LoadFromFolder(folder, name);
    if (!module) continue;
    if (!Bind(module)) {
      FreeLibrary(module);
      continue;
    }
    driver.module = module;
    break;
  }
  if (!driver.module) return 0;
  if ((driver.init() & 0xFF) == 0) {
    FreeLibrary(driver.module);
    driver.module = NULL;
    return 0;
  }
  EnterCriticalSection(&driver.gate);
  driver.open = true;
  LeaveCriticalSection(&driver.gate);
  return 1;
}

int InitializeWinIo() {
  char folder[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) return 0;
  char* slash = strrchr(folder, '\\');
  if (!slash) return 0;
  *slash = '\0';
  return InitializeWinIoFrom(folder);
}

void CloseWinIoGate() {
  EnsureGate();
  EnterCriticalSection(&driver.gate);
  driver.open = false;
  LeaveCriticalSection(&driver.gate);
}

void ShutdownWinIo() {
  EnsureGate();
  EnterCriticalSection(&driver.gate);
  bool was_bound = driver.module != NULL;
  driver.open = false;
  LeaveCriticalSection(&driver.gate);
  if (was_bound) {
    driver.shutdown();
    FreeLibrary(driver.module);
    driver.module = NULL;
  }
}

uint32_t WinIoGetPortVal(uint16_t port, uint32_t* value, uint8_t size) {
  EnsureGate();
  uint32_t r = 0;
  EnterCriticalSection(&driver.gate);
  if (driver.open) r = driver.get(port, value, size);
  LeaveCriticalSection(&driver.gate);
  return r;
}

uint32_t WinIoSetPortVal(uint16_t port, uint32_t value, uint8_t size) {
  EnsureGate();
  uint32_t r = 0;
  EnterCriticalSection(&driver.gate);
  if (driver.open) r = driver.set(port, value, size);
  LeaveCriticalSection(&driver.gate);
  return r;
}
