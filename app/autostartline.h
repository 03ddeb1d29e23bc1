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

// What follows the program's own name on the full command line, as
// WinMain's argument has always had it: the name ends at the first blank,
// control character or byte from 0x80 outside double quotes, and the blanks,
// control characters and bytes from 0x80 after it are skipped.
const char* CommandTail(const char* line);

// The command line after the program's name: "/autostart" or "-autostart"
// (any case) and then "on" or "off", blanks around them.
int ParseAutostartLine(const char* arguments);

#endif
