#include "ec/winio.h"
#include "text/format.h"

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

// The gate: open from a successful start until the stop. Two counters that
// are zero before any code runs, so there is nothing to set up lazily and no
// set-up to race; a call that hangs in the driver holds no lock that the
// stop would wait on.
volatile LONG gate_open = 0;
volatile LONG calls_inside = 0;  // calls past the gate, maybe inside the driver

// A call counts itself in before it looks at the gate, so a stop that closed
// the gate and then finds no call inside knows that none will reach the
// driver any more.
template <class Call>
uint32_t ThroughGate(Call call) {
  uint32_t r = 0;
  InterlockedIncrement(&calls_inside);
  if (InterlockedCompareExchange(&gate_open, 0, 0)) r = call();
  InterlockedDecrement(&calls_inside);
  return r;
}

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
  if (driver.module) return InterlockedCompareExchange(&gate_open, 0, 0) ? 1 : 0;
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
      InterlockedExchange(&gate_open, 1);
      return 1;
    }
    furthest.step = WINIO_START_FAILED;
    FreeLibrary(driver.module);
    driver.module = NULL;
  }
  if (why) *why = furthest;
  return 0;
}

int InitializeWinIo(WinIoFailure* why) {
  char folder[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, folder, sizeof folder);
  char* slash = n > 0 && n < sizeof folder ? strrchr(folder, '\\') : NULL;
  if (!slash) {
    if (why) {
      memset(why, 0, sizeof *why);
      why->step = WINIO_NO_DLL;
      why->error = n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    }
    return 0;
  }
  *slash = '\0';
  return InitializeWinIoFrom(folder, why);
}

void CloseWinIoGate() { InterlockedExchange(&gate_open, 0); }

int WaitWinIoIdle(uint32_t limit_ms) {
  for (uint32_t waited = 0; InterlockedCompareExchange(&calls_inside, 0, 0) != 0;
       waited += WINIO_IDLE_POLL_MS) {
    if (waited >= limit_ms) return 0;
    Sleep(WINIO_IDLE_POLL_MS);
  }
  return 1;
}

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
  return ThroughGate([&] { return driver.get(port, value, size); });
}

uint32_t WinIoSetPortVal(uint16_t port, uint32_t value, uint8_t size) {
  return ThroughGate([&] { return driver.set(port, value, size); });
}
