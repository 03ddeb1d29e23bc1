#include "ec/pawnio.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ec/portgate.h"
#include "text/format.h"

namespace {

// The device's controls: device type 41394, METHOD_BUFFERED, FILE_ANY_ACCESS.
const DWORD kDeviceType = 41394;
const DWORD kLoadModule = (kDeviceType << 16) | (0x821 << 2);
const DWORD kExecute = (kDeviceType << 16) | (0x841 << 2);

enum { FUNCTION_NAME = 32, MAX_CELLS = 2 };

HANDLE device = INVALID_HANDLE_VALUE;
PortGate gate;

void Fail(PawnIoFailure* why, int step, DWORD error) {
  why->step = step;
  why->error = error;
}

// The module file, read whole from `folder` by full path; NULL on failure
// with the step in `why`. The caller frees it.
char* ReadModule(const char* folder, DWORD* size, PawnIoFailure* why) {
  char path[MAX_PATH];
  int n = FormatText(path, sizeof path, "%s\\%s", folder, PAWNIO_MODULE_FILE);
  if (n < 0 || n >= (int)sizeof path) {
    Fail(why, PAWNIO_NO_MODULE, ERROR_FILENAME_EXCED_RANGE);
    return NULL;
  }
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    Fail(why, PAWNIO_NO_MODULE, GetLastError());
    return NULL;
  }
  DWORD high = 0;
  SetLastError(0);
  DWORD low = GetFileSize(file, &high);
  char* blob = NULL;
  if (low == INVALID_FILE_SIZE && GetLastError() != 0) {
    Fail(why, PAWNIO_NO_MODULE, GetLastError());
  } else if (high != 0 || low > PAWNIO_MODULE_LIMIT) {
    Fail(why, PAWNIO_MODULE_TOO_BIG, ERROR_FILE_TOO_LARGE);
    why->module_size = high != 0 ? 0xFFFFFFFFu : low;
  } else if ((blob = (char*)malloc(low ? low : 1)) == NULL) {
    Fail(why, PAWNIO_NO_MODULE, ERROR_NOT_ENOUGH_MEMORY);
  } else {
    DWORD got = 0;
    if (!ReadFile(file, blob, low, &got, NULL) || got != low) {
      Fail(why, PAWNIO_NO_MODULE,
           got != low && GetLastError() == 0 ? ERROR_READ_FAULT : GetLastError());
      free(blob);
      blob = NULL;
    }
    *size = low;
  }
  CloseHandle(file);
  return blob;
}

// One module function: the zero-padded name, then `in` cells; `out` gets one
// cell when asked for. 1 when the device ran it.
int Execute(const char* name, const uint64_t* in, int cells, uint64_t* out) {
  unsigned char input[FUNCTION_NAME + 8 * MAX_CELLS];
  memset(input, 0, sizeof input);
  memcpy(input, name, strlen(name));
  memcpy(input + FUNCTION_NAME, in, 8 * cells);
  uint64_t result = 0;
  DWORD got = 0;
  if (!DeviceIoControl(device, kExecute, input, FUNCTION_NAME + 8 * cells, out ? &result : NULL,
                       out ? sizeof result : 0, &got, NULL))
    return 0;
  if (out) {
    if (got < sizeof result) return 0;
    *out = result;
  }
  return 1;
}

}  // namespace

int InitializePawnIoFrom(const char* folder, PawnIoFailure* why) {
  PawnIoFailure local;
  if (!why) why = &local;
  memset(why, 0, sizeof *why);
  if (device != INVALID_HANDLE_VALUE) return GateOpen(gate);
  HANDLE opened = CreateFileA(PAWNIO_DEVICE_PATH, GENERIC_READ | GENERIC_WRITE, 0, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (opened == INVALID_HANDLE_VALUE) {
    Fail(why, PAWNIO_NO_DEVICE, GetLastError());
    return 0;
  }
  DWORD size = 0;
  char* blob = ReadModule(folder, &size, why);
  if (!blob) {
    CloseHandle(opened);
    return 0;
  }
  DWORD got = 0;
  SetLastError(0);
  BOOL loaded = DeviceIoControl(opened, kLoadModule, blob, size, NULL, 0, &got, NULL);
  DWORD error = GetLastError();
  free(blob);
  if (!loaded) {
    Fail(why, PAWNIO_MODULE_REFUSED, error);
    CloseHandle(opened);
    return 0;
  }
  device = opened;
  OpenGate(gate);
  return 1;
}

void ClosePawnIoGate() { CloseGate(gate); }

int ShutdownPawnIo() {
  CloseGate(gate);
  if (device == INVALID_HANDLE_VALUE) return 1;
  // A call still inside the driver holds the handle: it stays open, and the
  // process ends soon after.
  if (!WaitGateIdle(gate, PAWNIO_STOP_WAIT_MS)) return 0;
  CloseHandle(device);
  device = INVALID_HANDLE_VALUE;
  return 1;
}

uint32_t PawnIoGetPortVal(uint16_t port, uint32_t* value, uint8_t size) {
  if (!value || size != 1) return 0;
  return ThroughGate(gate, [&]() -> uint32_t {
    uint64_t cell = port, result = 0;
    if (!Execute("ioctl_pio_read", &cell, 1, &result)) return 0;
    *value = (uint32_t)(result & 0xFF);
    return 1;
  });
}

uint32_t PawnIoSetPortVal(uint16_t port, uint32_t value, uint8_t size) {
  if (size != 1) return 0;
  return ThroughGate(gate, [&]() -> uint32_t {
    uint64_t cells[2] = {port, value & 0xFF};
    return Execute("ioctl_pio_write", cells, 2, NULL) ? 1 : 0;
  });
}
