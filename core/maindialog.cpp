#include "core/maindialog.h"

#include <stdlib.h>
#include <string.h>

#include "ec/winio.h"
#include "settings/settingskeys.h"
#include "ui/trayicon.h"

namespace {

// The watch logs as the dialog does: to the file and the view.
void WatchLog(void* dialog, const char* text) { ((MainDialog*)dialog)->AppendLog(text); }

}  // namespace

MainDialog::MainDialog()
    : window(NULL),
      shown_icon(-1),
      fan_locked(0),
      mode(ModeNone),
      previous_mode(ModeNone),
      max_temp(0),
      read_errors(0),
      ec_lock(0, NULL),
      bus_streak(0),
      tray(NULL),
      refused_manual(-1),
      ec_job(EC_JOB_NONE),
      read_wanted(0),
      deferred_read(-1),
      command_count(0),
      exit_pending(0),
      quitting(0),
      fan_result(0),
      log_queued(0),
      limit_handed_back(0),
      hand_back_waiting(0),
      taskbar_created(RegisterWindowMessageA("TaskbarCreated")),
      show_request(RegisterWindowMessageA(SHOW_REQUEST_MESSAGE)),
      end_process(NULL) {
  memset(&state, 0, sizeof state);
  memset(&overheat, 0, sizeof overheat);
  memset(commands, 0, sizeof commands);
  memset(&running_command, 0, sizeof running_command);
  SetDefaultSettings(settings);
  watch.SetLog(WatchLog, this);
  title[0] = '\0';
  short_status[0] = '\0';
  shown_title[0] = '\0';
  status_line[0] = '\0';
}

MainDialog::~MainDialog() {
  StopReader();
  if (tray) {
    delete tray;  // takes the icon out of the notification area
    tray = NULL;
  }
  if (window) {
    RemovePropA(window, FIRST_COPY_PROPERTY);
    DestroyWindow(window);
    window = NULL;
  }
}

int MainDialog::StartEcThread() { return worker.Start(window, &ec_lock, &shared_bus); }

// Every wait is bounded, and each way out is logged: the EC thread ended in
// time; it ended once the driver was closed to its job; or it hangs inside a
// driver call. Then nothing it uses may be freed and the driver may not be
// stopped under it, so the process ends here.
void MainDialog::StopReader() {
  if (worker.Stop(READER_EXIT_WAIT_MS)) return;
  AppendLog("Exit: the reading did not end within 2000 ms; the port driver is closed to it");
  CloseWinIoGate();
  if (!worker.Stop(READER_GIVE_UP_MS)) {
    AppendLog("Exit: the reading hangs in the port driver; ending without stopping the driver");
    if (tray) delete tray;
    exit(0);
  }
  AppendLog("Exit: the reading ended");
}
