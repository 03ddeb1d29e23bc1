// The settings in force: the defaults, then what the settings file says.
// Each field is set by one row of the key table (settings/settingskeys.h).
// Window-free.
#ifndef QUORVEL_SETTINGS_SETTINGS_H
#define QUORVEL_SETTINGS_SETTINGS_H

#include <stdint.h>

#include "settings/leveltable.h"

enum { IGNORE_SENSORS_SIZE = 256 };

struct Settings {
  int32_t active;  // 0: watch only; else the fan may be commanded; 2: start in smart mode
  int32_t cycle;   // seconds between readings
  LevelStep level_table[LEVEL_TABLE_SIZE];  // smart mode's steps, ended by temp -1
  int32_t beep_freq;                        // Hz of the beep before a fan command; 0: none
  int32_t beep_duration;                    // its ms; 0: none
  int32_t icon_levels[3];                   // temperatures where the tray icon changes colour
  int32_t minimize_to_tray;                 // a tray icon; a minimized window hides
  int32_t start_minimized;
  int32_t minimize_on_close;  // with minimize_to_tray: closing minimizes
  int32_t max_read_errors;    // failed readings in a row tolerated before the hand-back
  char ignore_sensors[IGNORE_SENSORS_SIZE];  // labels left out of the highest, by commas
  int32_t critical_temp;                     // the fan is held at level 7 from here; 0: off
  int32_t critical_hysteresis;               // degrees below it before the fan is let go
  int32_t balloons;                          // notifications from the tray icon
  int32_t share_ec_mutex;  // take turns on the EC with other tools through their mutexes
  int32_t tray_temp;       // the tray icon shows the highest temperature in digits
  int32_t driver;          // the port driver: 0 auto (PawnIO when it opens), 1 WinIo, 2 PawnIO
  int32_t log_readings;    // seconds between readings logged without a command; 0: none
  int32_t trust_ec;        // 1: regulate where the firmware check did not recognise the firmware
};

#endif
