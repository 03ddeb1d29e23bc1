// Binding to the WinIo port driver, loaded at run time from the program's own
// folder. Every port call passes a gate that ShutdownWinIo closes, so no call
// reaches the driver once it is stopped. Windows only: not in the
// window-free library.
#ifndef QUORVEL_EC_WINIO_H
#define QUORVEL_EC_WINIO_H

#include <stdint.h>

#include "ec/winiofailure.h"

enum {
  WINIO_STOP_WAIT_MS = 1000,  // how long a stop waits for a call inside the driver
};

// Closes the gate, waits at most WINIO_STOP_WAIT_MS for the calls inside the
// driver to return, then stops the driver: 1. A call that does not return
// in time leaves the driver running, gate closed: 0.
int ShutdownWinIo();

// Closes the gate only, without waiting: every later port call fails at once
// without reaching the driver. Makes a reader that is still polling give up.
void CloseWinIoGate();

// 1 once no call is inside the driver, 0 when one still is after `limit_ms`.
int WaitWinIoIdle(uint32_t limit_ms);

// Gated driver calls; 0 (failure) when the gate is closed.
uint32_t WinIoGetPortVal(uint16_t port, uint32_t* value, uint8_t size);
uint32_t WinIoSetPortVal(uint16_t port, uint32_t value, uint8_t size);

// 1 when WinIo.dll (or else WinIo32.dll) in `folder` (the program's own, see
// ec/portbackend.h) was loaded, has all four exports, and its InitializeWinIo
// reported success. On failure `why`, when given, gets the furthest step a
// DLL reached and its error.
int InitializeWinIoFrom(const char* folder, WinIoFailure* why = nullptr);

#endif
