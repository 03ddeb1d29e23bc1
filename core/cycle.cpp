// Construction, message handling, the background read and the periodic
// refresh of the main window.
#include <stdio.h>
#include <string.h>

#include "core/maindialog.h"
#include "ec/acquire.h"
#include "res/resource.h"
#include "res/version.h"
#include "ui/popupmenu.h"
#include "ui/trayicon.h"

namespace {

const char kVersion[] = QUORVEL_VERSION;
const char kTrayTip[] = "Thinkpad Quorvel";
const char kReadWarning[] = "Warning: Can't read Status (possible conflict with other software)";

// SetTimer periods are unsigned and clamped by the system; a cycle of zero
// or less would poll the EC as fast as timers go, so one second is the least.
UINT CyclePeriod(int32_t cycle) {
  if (cycle < 1) return 1000;
  long long ms = (long long)cycle * 1000;
  return ms > 0x7FFFFFFF ? 0x7FFFFFFFu : (UINT)ms;
}

}  // namespace

MainDialog::MainDialog(HINSTANCE instance, const char* program_folder) : MainDialog() {
  Build(instance, program_folder);
}

void MainDialog::Build(HINSTANCE instance, const char* program_folder) {
  window = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), NULL, DialogProc, 0);
  if (!window) return;

  char caption[128] = "";
  GetWindowTextA(window, caption, sizeof caption);
  snprintf(title, sizeof title, "%s%s", caption, kVersion);
  SetWindowTextA(window, title);

  SetWindowLongA(window, GWL_USERDATA, (LONG)(LONG_PTR)this);
  // From here a second copy's request waits in the queue for the loop.
  SetPropA(window, FIRST_COPY_PROPERTY, (HANDLE)(ULONG_PTR)GetCurrentProcessId());

  SendDlgItemMessageA(window, IDC_STATUS, EM_LIMITTEXT, 256, 0);
  SendDlgItemMessageA(window, IDC_LOG, EM_LIMITTEXT, 4096, 0);
  SetDlgItemTextA(window, IDC_MANUAL_LEVEL, "7");

  LoadSettings("quorvel.ini", program_folder);
  OpenSharedBus();
  AllowShellMessages();

  if (settings.minimize_to_tray) tray = new TrayIcon(window, TRAY_ICON_ID, kTrayTip);

  int bus_report = 0;
  if (settings.active == 2) {
    mode = ModeSmart;
  } else if (AcquireEcState(state, &bus_report)) {
    if (state.fan_control & 0x80) {
      mode = ModeBios;
    } else {
      mode = ModeManual;
      char level[16];
      snprintf(level, sizeof level, "%d", state.fan_control & 0x3F);
      SetDlgItemTextA(window, IDC_MANUAL_LEVEL, level);
    }
  }
  NoteSharedBus(bus_report);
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

INT_PTR CALLBACK MainDialog::DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  MainDialog* dialog = (MainDialog*)(LONG_PTR)GetWindowLongA(window, GWL_USERDATA);
  if (!dialog) return 0;
  return dialog->HandleMessage(window, message, wparam, lparam);
}

INT_PTR MainDialog::HandleMessage(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  // Explorer restarted: every icon of the notification area is gone.
  if (message == taskbar_created && message) {
    if (tray) tray->ReAdd();
    return 0;
  }
  if (message == show_request && message) {
    message = WM_COMMAND;
    wparam = IDM_SHOW_WINDOW;
  }
  switch (message) {
    case WM_MOVE:
    case WM_SIZE:
      if (wparam == SIZE_MINIMIZED && settings.minimize_to_tray) ShowWindow(window, SW_HIDE);
      return 1;

    case WM_CLOSE:
      if (settings.minimize_on_close && settings.minimize_to_tray)
        ShowWindow(window, SW_MINIMIZE);
      else
        PostMessageA(window, WM_COMMAND, IDM_EXIT, 0);
      return 1;

    case WM_COMMAND: {
      WORD code = HIWORD(wparam);
      if (code != 0 && code != EN_CHANGE) return 0;
      switch (LOWORD(wparam)) {
        case IDC_MODE_BIOS:
        case IDC_MODE_SMART:
        case IDC_MODE_MANUAL:
        case IDC_MANUAL_LEVEL:
          PostMessageA(window, WMU_READ, 0, 0);
          break;
        case IDM_MODE_BIOS:
        case IDM_MODE_SMART:
          ModeToRadios(LOWORD(wparam) - 5000);
          break;
        case IDM_SHOW_WINDOW:
          ShowWindow(window, SW_SHOWNORMAL);
          SetForegroundWindow(window);
          break;
        case IDM_EXIT:
          ExitCommand();
          break;
      }
      return 0;
    }

    case WM_QUERYENDSESSION:
      return QueryEndSession(lparam);

    case WM_ENDSESSION:
      EndSession(wparam, lparam);
      return 0;

    case WM_POWERBROADCAST:
      return PowerEvent(wparam);

    case WM_TIMER:
      if (wparam == TIMER_CYCLE) {
        CheckGuard();
        PostMessageA(window, WMU_READ, 0, 0);
      } else if (wparam == TIMER_TITLE)
        RefreshTitle();
      return 0;

    case WMU_READ:
      if (!session.Paused()) StartRead();
      return 0;

    case WMU_READ_DONE:
      ReadDone(wparam, lparam);
      return 0;

    case WMU_FAN_DONE:
      FanDone(wparam, lparam);
      return 0;

    case WMU_LOG:
      ShowQueuedLogLine();
      if (log_queued > 0) PostMessageA(window, WMU_LOG, 0, 0);
      return 0;

    case WMU_TRAY:
      if (lparam == WM_LBUTTONDBLCLK) {
        ShowWindow(window, SW_SHOWNORMAL);
        SetForegroundWindow(window);
      } else if (lparam == WM_RBUTTONDOWN) {
        ShowTrayMenu();
      }
      return 1;
  }
  return 0;
}

bool MainDialog::WindowIsMinimized() {
  WINDOWPLACEMENT placement;
  memset(&placement, 0, sizeof placement);
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  return placement.showCmd == SW_SHOWMINIMIZED;
}

// A second exit while one waits for its hand-back does nothing more.
void MainDialog::ExitCommand() {
  if (!settings.active) {
    Quit();
    return;
  }
  if (exit_pending) return;
  exit_pending = 1;
  AskFanCommand("关闭时", 0x80, 1, AfterExit);
}

// The loop ends at WMU_QUIT and the teardown then waits for the EC thread:
// a reading started after this would keep the window from answering for as
// long as that wait, and touch the EC after the hand-back.
void MainDialog::Quit() {
  quitting = 1;
  PostMessageA(window, WMU_QUIT, 2, 0);
}

int MainDialog::AcquireEcState(EcSnapshot& destination, int* bus_report) {
  return AcquireVerified(ec_lock, shared_bus, destination, bus_report);
}

// One job at a time goes to the EC thread; the window thread keeps the rest,
// in this order: the commands asked, then a reading held back for them, then
// a reading asked. So a command asked during a reading runs, and finishes,
// before that reading is looked at, as when the command waited for the lock.
void MainDialog::AskEcThread() {
  while (ec_job == EC_JOB_NONE) {
    if (command_count > 0) {
      running_command = commands[0];
      memmove(&commands[0], &commands[1], sizeof commands[0] * (size_t)(command_count - 1));
      command_count--;
      running_command.passive = settings.active == 0 || fan_locked != 0;
      if (running_command.passive) {
        // Nothing for the EC: only the announcement, played off this thread.
        if (settings.beep_freq != 0 && settings.beep_duration != 0 && worker.Running())
          worker.AskBeep((uint32_t)settings.beep_freq, (uint32_t)settings.beep_duration);
        FinishFanCommand(running_command, 0);
        continue;
      }
      FanJob job = {running_command.level, state.fan_control, (uint32_t)settings.beep_freq,
                    (uint32_t)settings.beep_duration, running_command.safety};
      // Before any write: whatever it does to the fan, it is handed back if
      // this process ends before a verified hand-back.
      ArmWatch();
      ec_job = EC_JOB_FAN;
      if (worker.Running())
        worker.AskFan(job);
      else
        PostMessageA(window, WMU_FAN_DONE, state.fan_control, 0);  // never reached the EC
    } else if (deferred_read >= 0) {
      WPARAM held = (WPARAM)deferred_read;
      deferred_read = -1;
      EndRead(held);
    } else if (read_wanted && !quitting) {
      read_wanted = 0;
      ec_job = EC_JOB_READING;
      if (worker.Running())
        worker.AskReading();
      else
        PostMessageA(window, WMU_READ_DONE, 0, 0);
    } else {
      return;
    }
  }
}

int MainDialog::EcBusy() {
  return ec_job != EC_JOB_NONE || read_wanted || deferred_read >= 0 || command_count > 0;
}

// Dropped while a reading is asked, out or held back.
void MainDialog::StartRead() {
  if (ec_job == EC_JOB_READING || read_wanted || deferred_read >= 0) return;
  read_wanted = 1;
  AskEcThread();
}

void MainDialog::ReadDone(WPARAM result, LPARAM bus_report) {
  ec_job = EC_JOB_NONE;
  // Handed over with the answer; the EC thread writes its copy again only
  // in the next reading job.
  state = worker.Reading();
  NoteSharedBus((int)bus_report);
  deferred_read = result ? 1 : 0;
  AskEcThread();
}

void MainDialog::FanDone(WPARAM outcome, LPARAM bus_report) {
  ec_job = EC_JOB_NONE;
  NoteSharedBus((int)bus_report);
  FinishFanCommand(running_command, outcome);
  AskEcThread();
}

void MainDialog::EndRead(WPARAM result) {
  if (session.Paused()) return;  // a reading the hand-back cut short
  if (result) {
    read_errors = 0;
    limit_handed_back = 0;
    if (session.TakeWakeReport()) ReportWake();
    ProcessSample();
    return;
  }
  AppendLog(kReadWarning);
  if (InWakeGrace()) return;  // the EC may still be busy waking
  read_errors++;
  // Once the EC took the hand-back the fan is the firmware's: the failed
  // readings that follow (the command itself asks for one at once) must not
  // write it again and again while the window stays open.
  if (read_errors > settings.max_read_errors && !limit_handed_back) {
    ModeToRadios(ModeBios);
    AskFanCommand("Max. Errors", 0x80, 0, AfterReadErrors);
  }
}

void MainDialog::RefreshTitle() {
  const char* wanted = WindowIsMinimized() ? short_status : title;
  if (strcmp(wanted, shown_title) != 0) {
    SetWindowTextA(window, wanted);
    snprintf(shown_title, sizeof shown_title, "%s", wanted);
  }
  if (!tray) return;
  tray->SetTip(short_status);
  int icon = IDI_TRAY_BIOS;
  if (ModeFromRadios() != ModeBios) {
    icon = IDI_TRAY_LEVEL0;
    for (int i = 0; i < 3; i++)
      if (max_temp >= settings.icon_levels[i]) icon = IDI_TRAY_LEVEL1 + i;
  }
  if (icon != shown_icon) {
    tray->SetIcon(icon);
    shown_icon = icon;
  }
}

void MainDialog::ShowTrayMenu() {
  PopupMenu menu;
  menu.Load(IDR_TRAY_MENU, (HMODULE)-1);
  FanMode m = ModeFromRadios();
  if (m == ModeBios) menu.CheckItem(IDM_MODE_BIOS, 1);
  if (m == ModeSmart) menu.CheckItem(IDM_MODE_SMART, 1);
  menu.Show(window, NULL, 0);
}
