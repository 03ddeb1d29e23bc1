// `quorvel.exe /autostart on|off`: autostart from an installer or a script,
// no window, no driver. Window-free.
#ifndef QUORVEL_APP_AUTOSTARTLINE_H
#define QUORVEL_APP_AUTOSTARTLINE_H

enum AutostartLine {
  AUTOSTART_LINE_NONE = -1,  // not this command: the program starts as usual
  AUTOSTART_LINE_OFF = 0,
  AUTOSTART_LINE_ON = 1,
  AUTOSTART_LINE_BAD = 2,  // "/autostart" with no word, or another one
};

// Process exit codes of the command.
enum {
  AUTOSTART_EXIT_DONE = 0,
  AUTOSTART_EXIT_FAILED = 1,  // the reason on standard error
  AUTOSTART_EXIT_USAGE = 2,
};

// The command line after the program's name: "/autostart" or "-autostart"
// (any case) and then "on" or "off", blanks around them.
int ParseAutostartLine(const char* arguments);

#endif
