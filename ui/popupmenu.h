// A menu from the program's resources shown as a context menu, for the
// right click on the tray icon. Lives for one click.
#ifndef QUORVEL_UI_POPUPMENU_H
#define QUORVEL_UI_POPUPMENU_H

#include <windows.h>
#include <stdint.h>

// Show flags; no other bit is passed on.
enum {
  POPUP_RETURN_COMMAND = 0x01,  // TrackPopupMenu returns the command
  POPUP_RIGHT_ALIGN = 0x08,     // the menu's right edge at the point
};

class PopupMenu {
 public:
  PopupMenu();
  // Destroys the menu when it was loaded by this wrapper.
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  // Module (HMODULE)-1 stands for app_instance.
  void Load(int number, HMODULE module);
  DWORD CheckItem(UINT command, int on);
  // No point: at the cursor. Returns what TrackPopupMenu returns.
  int Show(HWND window, const POINT* point, UINT flags);

  // Fields, in this order.
  int32_t owns_menu;
  HMENU menu;
};

#endif
