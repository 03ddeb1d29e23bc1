// The window and its messages: the dialog procedure, the commands of the
// window and the tray menu, the timers, the caption and the tray icon's
// refresh, the exit.
#include <stdio.h>
#include <string.h>

#include "core/autostart.h"
#include "core/maindialog.h"
#include "core/sampletext.h"
#include "core/smartlevel.h"
#include "res/resource.h"
#include "text/format.h"
#include "ui/controltext.h"
#include "ui/popupmenu.h"
#include "ui/trayicon.h"
#include "ui/traypicture.h"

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
    case WM_COMMAND:
      // Button clicks, menu items and the level field's changes only.
      if (HIWORD(wparam) == 0 || HIWORD(wparam) == EN_CHANGE) Command(LOWORD(wparam));
      return 0;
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
      } else if (wparam == TIMER_TITLE) {
        RefreshTitle();
      }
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
      if (lparam == WM_LBUTTONDBLCLK)
        Command(IDM_SHOW_WINDOW);
      else if (lparam == WM_RBUTTONDOWN)
        ShowTrayMenu();
      return 1;
  }
  return 0;
}

void MainDialog::Command(WORD id) {
  switch (id) {
    case IDC_MODE_BIOS:
    case IDC_MODE_SMART:
    case IDC_MODE_MANUAL:
    case IDC_MANUAL_LEVEL:
      PostMessageA(window, WMU_READ, 0, 0);
      break;
    case IDM_MODE_BIOS:
    case IDM_MODE_SMART:
      ModeToRadios(id - 5000);
      break;
    case IDM_MANUAL_LEVEL0:
    case IDM_MANUAL_LEVEL0 + 1:
    case IDM_MANUAL_LEVEL0 + 2:
    case IDM_MANUAL_LEVEL0 + 3:
    case IDM_MANUAL_LEVEL0 + 4:
    case IDM_MANUAL_LEVEL0 + 5:
    case IDM_MANUAL_LEVEL0 + 6:
    case IDM_MANUAL_LEVEL7:
      ManualFromTray(id - IDM_MANUAL_LEVEL0);
      break;
    case IDM_SHOW_WINDOW:
      ShowWindow(window, SW_SHOWNORMAL);
      SetForegroundWindow(window);
      break;
    case IDM_EXIT:
      ExitCommand();
      break;
    case IDM_AUTOSTART: {
      // The menu's check mark was the state it found: the click asks the other.
      char text[256];
      SetAutostart(!AutostartIsOn(), text, sizeof text);
      AppendLog(text);
      break;
    }
  }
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

void MainDialog::RefreshTitle() {
  const char* wanted = WindowIsMinimized() ? short_status : title;
  if (strcmp(wanted, shown_title) != 0) {
    SetWindowTextA(window, wanted);
    FormatText(shown_title, sizeof shown_title, "%s", wanted);
  }
  if (!tray) return;
  tray->SetTip(short_status);
  int icon = IDI_TRAY_BIOS;
  if (ModeFromRadios() != ModeBios) {
    icon = IDI_TRAY_LEVEL0;
    for (int i = 0; i < 3; i++)
      if (max_temp >= settings.icon_levels[i]) icon = IDI_TRAY_LEVEL1 + i;
  }
  // Redrawn only when what it shows changes, not at every tick.
  int temperature = settings.tray_temp && TrayTemperatureShown(max_temp) ? max_temp : 0;
  if (icon != shown_icon || temperature != shown_tray_temp) {
    tray->SetIcon(icon, temperature);
    shown_icon = icon;
    shown_tray_temp = temperature;
  }
}

// As the window's own controls would: the radio button, then the level in
// its field, whose change starts the reading; the same level again starts
// it here.
void MainDialog::ManualFromTray(int level) {
  ModeToRadios(ModeManual);
  char text[2] = {(char)('0' + level), '\0'};
  if (!SetControlText(controls.Find(window, IDC_MANUAL_LEVEL), text))
    PostMessageA(window, WMU_READ, 0, 0);
}

void MainDialog::ShowTrayMenu() {
  PopupMenu menu;
  menu.Load(IDR_TRAY_MENU, (HMODULE)-1);
  FanMode m = ModeFromRadios();
  if (m == ModeBios) menu.CheckItem(IDM_MODE_BIOS, 1);
  if (m == ModeSmart) menu.CheckItem(IDM_MODE_SMART, 1);
  if (m == ModeManual) {
    // The level in force: what the field holds, if it is one.
    char typed[16] = "";
    GetWindowTextA(controls.Find(window, IDC_MANUAL_LEVEL), typed, sizeof typed);
    int level = 0;
    if (ParseManualLevel(typed, &level) && IsFanLevel(level))
      menu.CheckItem(IDM_MANUAL_LEVEL0 + level, 1);
  }
  if (AutostartIsOn()) menu.CheckItem(IDM_AUTOSTART, 1);
  menu.Show(window, NULL, 0);
}
