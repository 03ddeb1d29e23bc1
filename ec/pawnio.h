// The PawnIO client: the signed PawnIO driver's device with its LpcACPIEC
// module, which reads and writes ports 0x62 and 0x66 for us. The module file
// comes from the program's own folder. Every port call passes a gate that
// ShutdownPawnIo closes, as with WinIo. Windows only.
//
// Its buffers hold no pointers, so a 32-bit program under WOW64 speaks to
// the 64-bit driver as a 64-bit one does.
#ifndef QUORVEL_EC_PAWNIO_H
#define QUORVEL_EC_PAWNIO_H

#include <stdint.h>

#include "ec/pawniofailure.h"

// 1 when \\.\PawnIO opened and took LpcACPIEC.bin from `folder`. On failure
// `why`, when given, gets the step and its error; PAWNIO_NO_DEVICE means
// nothing of PawnIO was found to use. Opens and loads once: a second call
// after a success only says whether the gate is open.
int InitializePawnIoFrom(const char* folder, PawnIoFailure* why = nullptr);

enum { PAWNIO_STOP_WAIT_MS = 1000 };  // how long a stop waits for a call inside the driver

// Closes the gate, waits at most PAWNIO_STOP_WAIT_MS for the calls inside the
// driver, then closes the device: 1. A call that does not return in time
// leaves the device open, gate closed: 0.
int ShutdownPawnIo();

// Closes the gate only: every later port call fails at once.
void ClosePawnIoGate();

// Gated port calls of one byte, as WinIo's; 0 (failure) when the gate is
// closed, the size is not 1 or the device refuses.
uint32_t PawnIoGetPortVal(uint16_t port, uint32_t* value, uint8_t size);
uint32_t PawnIoSetPortVal(uint16_t port, uint32_t value, uint8_t size);

// The device name and the module file; the sizes of the control's buffers.
#define PAWNIO_DEVICE_PATH "\\\\.\\PawnIO"
#define PAWNIO_MODULE_FILE "LpcACPIEC.bin"

#endif
