#include "ec/portbackend.h"

#include <windows.h>
#include <string.h>

#include "ec/pawnio.h"
#include "ec/seams.h"
#include "ec/winio.h"

namespace {

int in_use = 0;  // PORT_TRIED_WINIO or PORT_TRIED_PAWNIO once started

// Processes this one starts inherit it with the environment.
const char kInheritedName[] = "QUORVEL_PORT_DRIVER";

void Use(int backend) {
  in_use = backend;
  SetEnvironmentVariableA(kInheritedName, backend == PORT_TRIED_PAWNIO ? "pawnio" : "winio");
}

}  // namespace

int StartPortBackendFrom(const char* folder, int choice, PortStartFailure* why) {
  PortStartFailure local;
  if (!why) why = &local;
  memset(why, 0, sizeof *why);
  if (choice != PORT_DRIVER_WINIO) {
    why->tried |= PORT_TRIED_PAWNIO;
    if (InitializePawnIoFrom(folder, &why->pawnio)) {
      port_get = PawnIoGetPortVal;
      port_set = PawnIoSetPortVal;
      Use(PORT_TRIED_PAWNIO);
      return 1;
    }
    // Auto falls back only when there is no PawnIO to use; a device that
    // opened but would not take the module is PawnIO's failure alone.
    if (choice == PORT_DRIVER_PAWNIO || why->pawnio.step != PAWNIO_NO_DEVICE) return 0;
  }
  why->tried |= PORT_TRIED_WINIO;
  if (!InitializeWinIoFrom(folder, &why->winio)) return 0;
  port_get = WinIoGetPortVal;
  port_set = WinIoSetPortVal;
  Use(PORT_TRIED_WINIO);
  return 1;
}

int StartPortBackend(int choice, PortStartFailure* why) {
  char folder[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, folder, sizeof folder);
  char* slash = n > 0 && n < sizeof folder ? strrchr(folder, '\\') : NULL;
  if (!slash) {
    if (why) {
      memset(why, 0, sizeof *why);
      why->tried = PORT_TRIED_WINIO;
      why->winio.step = WINIO_NO_DLL;
      why->winio.error = n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    }
    return 0;
  }
  *slash = '\0';
  return StartPortBackendFrom(folder, choice, why);
}

int InheritedPortDriver() {
  char value[16];
  DWORD n = GetEnvironmentVariableA(kInheritedName, value, sizeof value);
  if (n == 0 || n >= sizeof value) return PORT_DRIVER_AUTO;
  if (strcmp(value, "pawnio") == 0) return PORT_DRIVER_PAWNIO;
  if (strcmp(value, "winio") == 0) return PORT_DRIVER_WINIO;
  return PORT_DRIVER_AUTO;
}

int StopPortBackend() {
  if (in_use == PORT_TRIED_PAWNIO) return ShutdownPawnIo();
  return ShutdownWinIo();
}

void ClosePortGate() {
  if (in_use == PORT_TRIED_PAWNIO)
    ClosePawnIoGate();
  else
    CloseWinIoGate();
}

const char* PortBackendName() {
  switch (in_use) {
    case PORT_TRIED_PAWNIO:
      return "PawnIO";
    case PORT_TRIED_WINIO:
      return "WinIo";
  }
  return "";
}
