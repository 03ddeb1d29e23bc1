// The main window's private messages and timers, and the module everything is
// loaded from: what the tray code shares with the dialog, without the dialog.
#ifndef QUORVEL_RES_MESSAGES_H
#define QUORVEL_RES_MESSAGES_H

#include <windows.h>

enum {
  WMU_QUIT = WM_USER + 5,       // wParam 2: ends the message loop
  WMU_READ = WM_USER + 6,       // ask the EC thread for a reading
  WMU_READ_DONE = WM_USER + 7,  // wParam 1 verified sample, 0 failure
  WMU_TRAY = WM_USER + 8,       // wParam TRAY_ICON_ID, lParam the mouse message
  WMU_FAN_DONE = WM_USER + 9,   // a fan command's read-back: wParam its outcome
  WMU_LOG = WM_USER + 10,       // show the next waiting line in the log view
};

enum {
  TIMER_CYCLE = 1,
  TIMER_TITLE = 2,
};

// Registered message a second copy broadcasts so that the first copy shows
// its window.
#define SHOW_REQUEST_MESSAGE "Quorvel.ShowWindow"

// Window property of the first copy's dialog, its value the process id: how
// a second copy finds the window to send that message to, hidden or not.
#define FIRST_COPY_PROPERTY "Quorvel.FirstCopy"

// The module the dialog, the tray icons and the tray menu are loaded from;
// the entry sets it first.
extern HINSTANCE app_instance;

#endif
