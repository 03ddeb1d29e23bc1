// Why the PawnIO backend did not start, and the message box that says so:
// the same two fixed lines as for WinIo, then the failed step with the
// Windows error and one line of advice; when both backends were tried, the
// lines of each. Window-free; the added lines are code page 936.
#ifndef QUORVEL_EC_PAWNIOFAILURE_H
#define QUORVEL_EC_PAWNIOFAILURE_H

#include <stddef.h>
#include <stdint.h>

#include "ec/winiofailure.h"

// Steps of the PawnIO start, in the order they are reached.
enum PawnIoStep {
  PAWNIO_STARTED = 0,
  PAWNIO_NO_DEVICE,       // \\.\PawnIO would not open: not installed, or not ours to open
  PAWNIO_NO_MODULE,       // LpcACPIEC.bin beside the program missing or unreadable
  PAWNIO_MODULE_TOO_BIG,  // larger than any module
  PAWNIO_MODULE_REFUSED   // the device would not load it
};

struct PawnIoFailure {
  int step;              // PawnIoStep
  uint32_t error;        // GetLastError() right after the failed call
  uint32_t module_size;  // bytes of the module file, for PAWNIO_MODULE_TOO_BIG
};

// Which backends a start tried, and what each reported.
enum { PORT_TRIED_WINIO = 1, PORT_TRIED_PAWNIO = 2 };

struct PortStartFailure {
  int tried;  // PORT_TRIED_* bits
  PawnIoFailure pawnio;
  WinIoFailure winio;
};

enum {
  PAWNIO_MODULE_LIMIT = 256 * 1024,  // a module is a few kilobytes of bytecode
  PORT_BOX_TEXT_SIZE = 2 * WINIO_BOX_TEXT_SIZE,
};

// The one line of advice for a PawnIO failure, or NULL.
const char* PawnIoAdvice(const PawnIoFailure& failure);

// The message box text for a start that failed (PORT_BOX_TEXT_SIZE bytes are
// enough). The system texts are for the PawnIO and the WinIo error, empty
// when there is none. It is ComposeWinIoBoxText's when WinIo was tried
// alone, or when there is no PawnIO device and WinIo's DLL was found; it
// tells of both when neither was found, or PawnIO is there but refused.
void ComposePortBoxText(char* text, size_t size, const PortStartFailure& failure,
                        const char* pawnio_system_text, const char* winio_system_text);

#endif
