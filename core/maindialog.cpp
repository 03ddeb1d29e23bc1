#include "core/maindialog.h"

#include <string.h>

#include "ec/winio.h"
#include "ui/trayicon.h"

HINSTANCE app_instance = NULL;

MainDialog::MainDialog()
    : window(NULL),
      shown_icon(-1),
      cycle(5),
      active(0),
      fan_locked(0),
      mode(ModeNone),
      previous_mode(ModeNone),
      max_temp(0),
      beep_freq(440),
      beep_duration(50),
      minimize_to_tray(0),
      minimize_on_close(0),
      start_minimized(0),
      read_errors(0),
      max_read_errors(10),
      worker(NULL),
      ec_lock(0, NULL),
      tray(NULL) {
  memset(&state, 0, sizeof state);
  SetDefaultLevelTable(level_table);
  icon_levels[0] = 50;
  icon_levels[1] = 55;
  icon_levels[2] = 60;
  ignore_sensors[0] = '\0';
  title[0] = '\0';
  short_status[0] = '\0';
  shown_title[0] = '\0';
  status_line[0] = '\0';
}

MainDialog::~MainDialog() {
  if (worker) {
    if (WaitForSingleObject(worker, 2000) != WAIT_OBJECT_0) {
      // A reader still talking to the EC: from now on every port call fails
      // at once, so it gives up within one pause and posts its result.
      CloseWinIoGate();
      if (WaitForSingleObject(worker, 5000) != WAIT_OBJECT_0) {
        // It must never touch this object once it is gone.
        TerminateThread(worker, 0);
      }
    }
    worker = NULL;  // not closed: the process ends right after
  }
  if (tray) {
    delete tray;  // takes the icon out of the notification area
    tray = NULL;
  }
  if (window) {
    DestroyWindow(window);
    window = NULL;
  }
}
