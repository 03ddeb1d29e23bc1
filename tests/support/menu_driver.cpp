#include "tests/support/menu_driver.h"

#include "tests/support/dialogwindow.h"

#include "res/resource.h"

namespace {

const UINT_PTR kDriveTimer = 77;
const DWORD kWatchdogMs = 10000;

MenuRun* run = NULL;
MenuAction action = kDismiss;

HWND OpenMenuWindow() {
  HWND menu = FindWindowA("#32768", NULL);
  return menu && IsWindowVisible(menu) ? menu : NULL;
}

void Act(HWND owner) {
  HWND menu = OpenMenuWindow();
  if (!menu) return;  // not up yet: the next tick looks again
  KillTimer(owner, kDriveTimer);
  run->opened = true;
  GetWindowRect(menu, &run->rect);
  if (action == kDismiss) {
    PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  } else {
    PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
  }
}

DWORD WINAPI Watchdog(LPVOID done) {
  if (WaitForSingleObject((HANDLE)done, kWatchdogMs) == WAIT_OBJECT_0) return 0;
  run->watchdog = true;
  EndMenu();
  HWND menu = FindWindowA("#32768", NULL);
  if (menu) {
    PostMessageA(menu, WM_CANCELMODE, 0, 0);
    PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  return 0;
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (MenuOwnerObserve(window, message, wparam, lparam)) return 0;
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

bool MenuOwnerObserve(HWND window, UINT message, WPARAM wparam, LPARAM) {
  if (!run) return false;
  switch (message) {
    case WM_INITMENUPOPUP: {
      HMENU menu = (HMENU)wparam;
      run->shown = menu;
      run->checked[0] = GetMenuState(menu, IDM_MODE_BIOS, MF_BYCOMMAND) & MF_CHECKED;
      run->checked[1] = GetMenuState(menu, IDM_MODE_SMART, MF_BYCOMMAND) & MF_CHECKED;
      for (int level = 0; level <= 7; level++)
        if (GetMenuState(menu, IDM_MANUAL_LEVEL0 + level, MF_BYCOMMAND) & MF_CHECKED)
          run->levels_checked |= 1 << level;
      run->checked[2] = GetMenuState(menu, IDM_AUTOSTART, MF_BYCOMMAND) & MF_CHECKED;
      return true;
    }
    case WM_TIMER:
      if (wparam != kDriveTimer) return false;
      Act(window);
      return true;
    case WM_COMMAND:
      run->commands.push_back(wparam);
      return true;
    case WM_NULL:
      run->nulls++;
      return true;
  }
  return false;
}

HWND CreateMenuOwner() {
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSA c = {};
    c.lpfnWndProc = OwnerProc;
    c.hInstance = GetModuleHandleA(NULL);
    c.lpszClassName = "QuorvelMenuOwner";
    atom = RegisterClassA(&c);
  }
  HWND owner = CreateWindowA("QuorvelMenuOwner", "menu owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                             NULL, NULL, GetModuleHandleA(NULL), NULL);
  return owner;
}

MenuRun DriveMenu(HWND owner, MenuAction wanted, const std::function<int()>& open) {
  MenuRun result;
  run = &result;
  action = wanted;
  HANDLE done = CreateEventA(NULL, TRUE, FALSE, NULL);
  HANDLE watchdog = CreateThread(NULL, 0, Watchdog, done, 0, NULL);
  SetTimer(owner, kDriveTimer, 50, NULL);
  result.result = open();
  KillTimer(owner, kDriveTimer);
  SetEvent(done);
  WaitForSingleObject(watchdog, INFINITE);
  CloseHandle(watchdog);
  CloseHandle(done);
  // What the menu posted arrives after it closed.
  PumpMessages(300);
  run = NULL;
  return result;
}
