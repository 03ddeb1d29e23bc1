// The program's one icon in the notification area: added with a tip and a
// callback message, changed on request, put back when the shell forgot it.
#ifndef QUORVEL_UI_TRAYICON_H
#define QUORVEL_UI_TRAYICON_H

#include <windows.h>
#include <shellapi.h>
#include <stdint.h>

// Shell_NotifyIconA; tests replace it to watch the calls or make the shell
// refuse them.
typedef BOOL(WINAPI* ShellNotifyIconFn)(DWORD message, PNOTIFYICONDATAA data);
extern ShellNotifyIconFn shell_notify_icon;

class TrayIcon {
 public:
  // Stores the window, the identifier (also the first icon picture) and the
  // tip (none means empty), then adds the icon.
  TrayIcon(HWND window, UINT identifier, const char* tip);
  // Removes the icon and clears the fields.
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  int Add();
  void Remove(int keep_fields);
  void ReAdd();
  // `temperature` drawn into the picture (ui/traypicture.h); 0, or one not
  // shown, gives the plain picture.
  int SetIcon(int number, int temperature = 0);
  int SetTip(const char* text);
  // A balloon from the icon: `title` (63 characters shown), `text` (255),
  // `info_flags` the NIIF_ icon. Nothing is sent when the shell is older
  // than version 5, which has no balloons. Nonzero when the shell took it.
  int ShowBalloon(const char* title, const char* text, DWORD info_flags);

  // Fields, in this order.
  int32_t added;
  HWND window;
  uint32_t icon_id;
  int32_t icon_resource;  // the picture's number (IDI_TRAY_*); 0: none
  char tip[256];
  int32_t readding;
  int32_t balloons_supported;  // the shell is version 5 or later
  int32_t temperature;         // drawn into `icon_resource`'s picture; 0: none
};

// The 16 x 16 icon of `pixels` (rows from the top, 0xAARRGGBB, straight
// alpha; a pixel of alpha 0 is transparent), or NULL. The caller destroys
// it; nothing else is left behind.
HICON CreateTrayPicture(const uint32_t* pixels);

#endif
