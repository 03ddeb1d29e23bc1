#include "ec/winio.h"
#include "text/format.h"

#include "ec/portgate.h"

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
};

Driver driver;

PortGate gate;

// The export `name`; the first one missing is named in `why` with its error.
FARPROC Export(HMODULE module, const char* name, WinIoFailure* why) {
  FARPROC f = GetProcAddress(module, name);
  if (!f && why->step != WINIO_NO_EXPORT) {
    why->error = GetLastError();
    why->step = WINIO_NO_EXPORT;
    FormatText(why->symbol, sizeof why->symbol, "%s", name);
  }
  return f;
}

bool Bind(HMODULE module, WinIoFailure* why) {
  driver.init = (InitFn)(void*)Export(module, "InitializeWinIo", why);
  driver.shutdown = (ShutdownFn)(void*)Export(module, "ShutdownWinIo", why);
  driver.get = (GetFn)(void*)Export(module, "GetPortVal", why);
  driver.set = (SetFn)(void*)Export(module, "SetPortVal", why);
  return driver.init && driver.shutdown && driver.get && driver.set;
}

// Loads `name` from `folder`; on failure `why` says whether the file is
// missing or would not load, with the loader's error.
HMODULE LoadFromFolder(const char* folder, const char* name, WinIoFailure* why) {
  why->step = WINIO_NO_DLL;
  why->error = ERROR_FILENAME_EXCED_RANGE;
  FormatText(why->dll, sizeof why->dll, "%s", name);
  char path[MAX_PATH];
  int n = FormatText(path, sizeof path, "%s\\%s", folder, name);
  if (n < 0 || n >= (int)sizeof path) return NULL;
  // Full path, and the DLL's own dependencies from its folder: never the
  // search path, which could hand us another file of the same name.
  HMODULE module = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module) {
    why->step = WINIO_STARTED;
    return module;
  }
  why->error = GetLastError();
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) why->step = WINIO_LOAD_FAILED;
  return NULL;
}

}  // namespace

int InitializeWinIoFrom(const char* folder, WinIoFailure* why) {
  if (driver.module) return GateOpen(gate);
  // The candidate that got furthest tells the user most; the first of equals.
  WinIoFailure furthest;
  memset(&furthest, 0, sizeof furthest);
  static const char* const kNames[] = {"WinIo.dll", "WinIo32.dll"};
  for (const char* name : kNames) {
    WinIoFailure attempt;
    memset(&attempt, 0, sizeof attempt);
    HMODULE module = LoadFromFolder(folder, name, &attempt);
    if (module && Bind(module, &attempt)) {
      driver.module = module;
      furthest = attempt;
      break;
    }
    if (module) FreeLibrary(module);
    if (attempt.step > furthest.step) furthest = attempt;
  }
  if (driver.module) {
    // Nothing between the call and GetLastError, so the reason is the
    // driver's own and not one left from loading the DLL.
    SetLastError(0);
    bool started = (driver.init() & 0xFF) != 0;
    furthest.error = GetLastError();
    if (started) {
      OpenGate(gate);
      return 1;
    }
    furthest.step = WINIO_START_FAILED;
    FreeLibrary(driver.module);
    driver.module = NULL;
  }
  if (why) *why = furthest;
  return 0;
}

void CloseWinIoGate() { CloseGate(gate); }

int WaitWinIoIdle(uint32_t limit_ms) { return WaitGateIdle(gate, limit_ms); }

int ShutdownWinIo() {
  CloseWinIoGate();
  if (!driver.module) return 1;
  // A call still inside the driver would return into an unloaded DLL: the
  // driver is left running, and the process ends soon after.
  if (!WaitWinIoIdle(WINIO_STOP_WAIT_MS)) return 0;
  driver.shutdown();
  FreeLibrary(driver.module);
  driver.module = NULL;
  return 1;
}

uint32_t WinIoGetPortVal(uint16_t port, uint32_t* value, uint8_t size) {
  return ThroughGate(gate, [&] { return driver.get(port, value, size); });
}

uint32_t WinIoSetPortVal(uint16_t port, uint32_t value, uint8_t size) {
  return ThroughGate(gate, [&] { return driver.set(port, value, size); });
}
