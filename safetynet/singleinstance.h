// One copy at a time: two copies would fight over the fan, and a second one
// starting and stopping the port driver breaks the first one's.
#ifndef QUORVEL_SAFETYNET_SINGLEINSTANCE_H
#define QUORVEL_SAFETYNET_SINGLEINSTANCE_H

enum {
  // The exit code when the name is held and no copy's window took the
  // request: nothing started, the fan is wherever it was.
  NAME_HELD_EXIT_CODE = 3,
  // How often and how long a second copy looks for the first copy's window.
  // The first copy takes the name before it starts the port driver and
  // builds its dialog: the driver's service start is the one long step
  // before the window exists, seconds at logon when the disk is busiest.
  FIRST_WINDOW_POLL_MS = 100,
  FIRST_WINDOW_WAIT_MS = 10000,
};

// 1 when no other copy runs, in any session: the named mutex is then ours
// until the process ends. 0 when the name is held.
int TakeSingleInstance();

// What CreateMutexA's outcome says: 1 the name is ours, 0 it is held.
int NameIsOurs(int created, unsigned long error);

// Asks the copy that runs to show its window and come to the front: posts
// the request to its marked window, hidden ones too, looking again every
// FIRST_WINDOW_POLL_MS until FIRST_WINDOW_WAIT_MS have passed. 1 when a
// window took it.
int ShowFirstCopy();

// The name is held and no window took the request: one log line and a
// message box.
void ReportNameHeld();

#endif
