// The central object: the main window, the settings in force, the last
// verified EC reading, the EC lock, the tray icon and the reader thread.
#ifndef QUORVEL_CORE_MAINDIALOG_H
#define QUORVEL_CORE_MAINDIALOG_H

#include <windows.h>
#include <stdint.h>

#include "core/levels.h"
#include "ec/eclock.h"
#include "ec/ecsnapshot.h"

class TrayIcon;

enum {
  WMU_QUIT = WM_USER + 5,       // wParam 2: ends the message loop
  WMU_READ = WM_USER + 6,       // start a background read
  WMU_READ_DONE = WM_USER + 7,  // wParam 1 verified sample, 0 failure
  WMU_TRAY = WM_USER + 8,       // wParam TRAY_ICON_ID, lParam the mouse message
};

enum {
  TIMER_CYCLE = 1,
  TIMER_TITLE = 2,
};

// The module the dialog, the tray icons and the tray menu are loaded from.
extern HINSTANCE app_instance;

class MainDialog {
 public:
  // Every field at its construction value; no window, no settings read.
  MainDialog();
  // The whole construction: window, settings, tray icon, first mode, timers.
  explicit MainDialog(HINSTANCE instance);
  // The teardown: waits for a running reader, removes the tray icon,
  // destroys the window, closes the lock.
  ~MainDialog();
  MainDialog(const MainDialog&) = delete;
  MainDialog& operator=(const MainDialog&) = delete;

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  bool WindowIsMinimized();
  static DWORD WINAPI ReadWorker(LPVOID dialog);
  int RunMessageLoop();

  FanMode ModeFromRadios();
  void ModeToRadios(int mode);

  int AcquireEcState(EcSnapshot& destination);
  void ProcessSample();
  int ApplySmartLevel();
  int CommandFan(const char* text, int level, int final_command);
  void LoadSettings(const char* path);
  void FormatTimestamp(char* buffer, int size);
  void AppendLog(const char* text);

  // Fields, in this order.
  HWND window;
  EcSnapshot state;
  LevelStep level_table[LEVEL_TABLE_SIZE];
  int32_t icon_levels[3];
  int32_t shown_icon;
  int32_t cycle;
  int32_t active;
  int32_t fan_locked;
  FanMode mode;
  FanMode previous_mode;
  int32_t max_temp;
  int32_t beep_freq;
  int32_t beep_duration;
  int32_t minimize_to_tray;
  int32_t minimize_on_close;
  int32_t start_minimized;
  int32_t read_errors;
  int32_t max_read_errors;
  char ignore_sensors[256];
  HANDLE worker;
  EcLock ec_lock;
  char title[128];
  char short_status[128];
  char shown_title[128];
  char status_line[256];
  TrayIcon* tray;

 private:
  void Build(HINSTANCE instance);
  void ExitCommand();
  void StartRead();
  void EndRead(WPARAM result);
  void RefreshTitle();
  void ShowTrayMenu();
};

#endif
