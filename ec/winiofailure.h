// Why the port driver did not start, and the message box text that tells the
// user: the fixed first two lines, the failed step with the Windows error, and
// one line of advice when the case has one. Window-free. The added lines are
// code page 936 like every text the program writes; the fixed lines stay as
// they always were.
#ifndef QUORVEL_EC_WINIOFAILURE_H
#define QUORVEL_EC_WINIOFAILURE_H

#include <stddef.h>
#include <stdint.h>

// Steps of the driver start, in the order they are reached.
enum WinIoStep {
  WINIO_STARTED = 0,
  WINIO_NO_DLL,       // no driver DLL in the program's folder
  WINIO_LOAD_FAILED,  // a DLL is there but would not load
  WINIO_NO_EXPORT,    // the DLL lacks one of the four exports
  WINIO_START_FAILED  // its InitializeWinIo reported failure
};

struct WinIoFailure {
  int step;         // WinIoStep
  uint32_t error;   // GetLastError() right after the failed call
  char dll[16];     // the DLL of that step
  char symbol[16];  // the missing export
};

enum { WINIO_BOX_TEXT_SIZE = 1024, WINIO_SYSTEM_TEXT_SIZE = 512 };

// The one line of advice for a failure, or NULL when the error number is all
// we can say.
const char* WinIoAdvice(const WinIoFailure& failure);

// The message box text into `text` (WINIO_BOX_TEXT_SIZE bytes are enough for a
// system text of fewer than WINIO_SYSTEM_TEXT_SIZE). `system_text` is the
// system's text for the error, trailing line breaks already cut; empty when
// there is none.
void ComposeWinIoBoxText(char* text, size_t size, const WinIoFailure& failure,
                         const char* system_text);

// The fixed two lines, without a line break after them.
const char* WinIoBoxHead();

// The lines of one failed step: "step, Windows 错误 N: the system's text"
// (its trailing line breaks cut; the number alone without a text; words for
// error 0) and, when given, the advice on a line of its own.
void ComposeFailureLines(char* text, size_t size, const char* step, uint32_t error,
                         const char* system_text, const char* advice);

// The lines below the fixed ones for a WinIo failure.
void ComposeWinIoStepText(char* text, size_t size, const WinIoFailure& failure,
                          const char* system_text);

#endif
