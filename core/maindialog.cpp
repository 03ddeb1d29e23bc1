// Construction and teardown: the window, the settings, the tray icon, the
// first mode, the EC thread and the timers; then everything in reverse.
#include "core/maindialog.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ec/portbackend.h"
#include "core/decision.h"
#include "res/resource.h"
#include "res/version.h"
#include "settings/settingskeys.h"
#include "ui/trayicon.h"
#include "text/format.h"

namespace {

const char kVersion[] = QUORVEL_VERSION;
const char kTrayTip[] = "Thinkpad Quorvel";

// The watch logs as the dialog does: to the file and the view.
void WatchLog(void* dialog, const char* text) { ((MainDialog*)dialog)->AppendLog(text); }

}  // namespace

MainDialog::MainDialog()
    : window(NULL),
      shown_icon(-1),
      shown_tray_temp(0),
      fan_locked(0),
      mode(ModeNone),
      previous_mode(ModeNone),
      max_temp(0),
      read_errors(0),
      ec_lock(0, NULL),
      bus_streak(0),
      tray(NULL),
      refused_manual(-1),
      reading_log(GetTickCount()),
      ec_job(EC_JOB_NONE),
      read_wanted(0),
      deferred_read(-1),
      command_count(0),
      exit_pending(0),
      quitting(0),
      fan_result(0),
      log_queued(0),
      limit_handed_back(0),
      failed_reads(0),
      reading_unlogged(0),
      exit_cancel(0),
      hand_back_waiting(0),
      start_quirk(0),
      revision_logged(0),
      taskbar_created(RegisterWindowMessageA("TaskbarCreated")),
      show_request(RegisterWindowMessageA(SHOW_REQUEST_MESSAGE)),
      end_process(NULL) {
  memset(&state, 0, sizeof state);
  memset(&overheat, 0, sizeof overheat);
  memset(commands, 0, sizeof commands);
  memset(&running_command, 0, sizeof running_command);
  memset(&verified_at, 0, sizeof verified_at);
  verified_short[0] = '\0';
  SetDefaultSettings(settings);
  watch.SetLog(WatchLog, this);
  title[0] = '\0';
  short_status[0] = '\0';
  shown_title[0] = '\0';
  status_line[0] = '\0';
  watch_reason[0] = '\0';
}

MainDialog::MainDialog(HINSTANCE instance, const char* program_folder) : MainDialog() {
  Build(instance, program_folder);
}

void MainDialog::Build(HINSTANCE instance, const char* program_folder) {
  window = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), NULL, DialogProc, 0);
  if (!window) return;

  char caption[128] = "";
  GetWindowTextA(window, caption, sizeof caption);
  FormatText(title, sizeof title, "%s%s", caption, kVersion);
  SetWindowTextA(window, title);

  SetWindowLongA(window, GWL_USERDATA, (LONG)(LONG_PTR)this);
  // From here a second copy's request waits in the queue for the loop.
  SetPropA(window, FIRST_COPY_PROPERTY, (HANDLE)(ULONG_PTR)GetCurrentProcessId());

  SendDlgItemMessageA(window, IDC_STATUS, EM_LIMITTEXT, 256, 0);
  SendDlgItemMessageA(window, IDC_LOG, EM_LIMITTEXT, 4096, 0);
  SetDlgItemTextA(window, IDC_MANUAL_LEVEL, "7");

  LoadSettings("quorvel.ini", program_folder);
  OpenSharedBus();
  KnowMachine();
  AllowShellMessages();

  if (settings.minimize_to_tray) tray = new TrayIcon(window, TRAY_ICON_ID, kTrayTip);

  int bus_report = 0;
  if (settings.active == 2) {
    mode = ModeSmart;
  } else if (AcquireEcState(state, &bus_report)) {
    if ((state.fan_control & 0x80) || (start_quirk && state.fan_control == START_QUIRK_BYTE)) {
      mode = ModeBios;
    } else {
      mode = ModeManual;
      char level[16];
      FormatText(level, sizeof level, "%d", state.fan_control & 0x3F);
      SetDlgItemTextA(window, IDC_MANUAL_LEVEL, level);
    }
  }
  NoteSharedBus(bus_report);
  NoteEcRevision();
  ModeToRadios(mode);
  previous_mode = ModeBios;

  static const int kModeControls[] = {IDC_MODE_BIOS, IDC_MODE_SMART, IDC_MODE_MANUAL,
                                      IDC_MANUAL_LEVEL};
  for (int id : kModeControls) EnableWindow(GetDlgItem(window, id), settings.active ? TRUE : FALSE);

  StartEcThread();
  PostMessageA(window, WMU_READ, 0, 0);
  SetTimer(window, TIMER_CYCLE, CyclePeriod(settings.cycle), NULL);
  SetTimer(window, TIMER_TITLE, 500, NULL);

  if (!settings.minimize_to_tray) ShowWindow(window, SW_SHOWNORMAL);
  if (settings.start_minimized) ShowWindow(window, SW_MINIMIZE);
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
  ClosePortGate();
  if (!worker.Stop(READER_GIVE_UP_MS)) {
    AppendLog("Exit: the reading hangs in the port driver; ending without stopping the driver");
    if (tray) delete tray;
    exit(0);
  }
  AppendLog("Exit: the reading ended");
}
