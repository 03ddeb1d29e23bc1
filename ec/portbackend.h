// Which port driver the program uses, chosen once at the start: PawnIO on
// today's 64-bit Windows, WinIo on the old 32-bit ones. Both bind the same
// port seams, so everything above runs unchanged over either. Windows only.
#ifndef QUORVEL_EC_PORTBACKEND_H
#define QUORVEL_EC_PORTBACKEND_H

#include "ec/pawniofailure.h"

// The values of the Driver setting, in the order of its words.
enum PortDriverChoice { PORT_DRIVER_AUTO = 0, PORT_DRIVER_WINIO = 1, PORT_DRIVER_PAWNIO = 2 };

// Starts the chosen backend from the program's own folder and binds the port
// seams to it. Auto takes PawnIO when its device opens, else WinIo. 1 on
// success; else `why`, when given, says what each backend tried reported.
int StartPortBackend(int choice, PortStartFailure* why = nullptr);

// The same from a folder of the caller's choice; for tests.
int StartPortBackendFrom(const char* folder, int choice, PortStartFailure* why = nullptr);

// Stops the backend in use as its own stop does (bounded): 1, or 0 when a
// call did not return in time. Nothing started: 1.
int StopPortBackend();

// Closes the gate of the backend in use: later port calls fail at once.
void ClosePortGate();

// The backend the process that started this one uses, as a choice: its
// guard hands the fan back over the same driver. Auto when there is none.
int InheritedPortDriver();

// "WinIo" or "PawnIO" once a backend started; "" before.
const char* PortBackendName();

#endif
