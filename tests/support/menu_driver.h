// Opens a popup menu for real and drives it like a user: once the menu is
// up, a timer of the owner looks at it and dismisses it or picks its first
// item by keys. A watchdog thread ends a menu that does not react.
#ifndef QUORVEL_TESTS_SUPPORT_MENU_DRIVER_H
#define QUORVEL_TESTS_SUPPORT_MENU_DRIVER_H

#include <windows.h>

#include <functional>
#include <vector>

enum MenuAction { kDismiss, kChooseFirst };

struct MenuRun {
  int result = -1;               // of the call that opened the menu
  bool opened = false;           // the menu window was seen on screen
  RECT rect = {};                // where it was
  HMENU shown = NULL;            // the menu as WM_INITMENUPOPUP gave it
  bool checked[3] = {};          // BIOS, smart, autostart at opening
  int levels_checked = 0;        // the manual levels checked at opening, bit 0 for level 0
  std::vector<WPARAM> commands;  // WM_COMMAND that reached the owner
  int nulls = 0;                 // WM_NULL that reached the owner
  bool watchdog = false;         // the menu had to be ended by force
};

// A plain window whose procedure feeds the driver.
HWND CreateMenuOwner();
// For owners of other classes (a dialog): returns true when it took the message.
bool MenuOwnerObserve(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Runs `open` (which shows a menu owned by `owner`), then pumps the owner's
// messages for a while so that posted commands arrive.
MenuRun DriveMenu(HWND owner, MenuAction action, const std::function<int()>& open);

#endif
