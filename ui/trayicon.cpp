#include "ui/trayicon.h"

#include <shlwapi.h>
#include <stddef.h>
#include <string.h>

#include "res/messages.h"
#include "text/boundedtext.h"
#include "ui/traypicture.h"

ShellNotifyIconFn shell_notify_icon = Shell_NotifyIconA;

namespace {

// The sizes the shell is told: the structure as extended by shell library
// 5.0 for an add, the first version for everything else. The headers'
// structure may be larger still, never smaller.
const DWORD kAddSize = 488;
const DWORD kChangeSize = 88;
static_assert(sizeof(NOTIFYICONDATAA) >= kAddSize, "NOTIFYICONDATAA shorter than claimed");
// A balloon needs the fields of that same version 5.0 size, and no more:
// every shell from 5.0 on, Windows XP's 6.0 among them, knows it.
static_assert(offsetof(NOTIFYICONDATAA, dwInfoFlags) + sizeof(DWORD) == kAddSize,
              "the balloon's fields end where the version 5.0 structure ends");
const DWORD kBalloonMs = 10000;  // the shortest time Windows XP shows one

// The major version of the shell library, as its DllGetVersion says; a
// shell without the export is older than 4.71.
DWORD ShellMajorVersion() {
  typedef HRESULT(CALLBACK * GetVersionFn)(DLLVERSIONINFO*);
  HMODULE shell = GetModuleHandleA("shell32.dll");
  GetVersionFn get = shell ? (GetVersionFn)(void*)GetProcAddress(shell, "DllGetVersion") : NULL;
  DLLVERSIONINFO info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  if (!get || FAILED(get(&info))) return 0;
  return info.dwMajorVersion;
}

// What lstrcpynA may write into szTip: 62 characters and the NUL.
const int kShellTipCount = 63;

// Zero-filled, then only the fields every call names.
void Prepare(NOTIFYICONDATAA* data, DWORD size, HWND window, uint32_t id) {
  memset(data, 0, sizeof *data);
  data->cbSize = size;
  data->hWnd = window;
  data->uID = id;
}

// Drawn anew for each call; the shell keeps its own copy.
HICON LoadTrayPicture(int number, int temperature) {
  uint32_t pixels[TRAY_PICTURE_PIXELS];
  if ((temperature && DrawTrayPicture(number, temperature, pixels)) ||
      DrawPlainTrayPicture(number, pixels))
    return CreateTrayPicture(pixels);
  return NULL;
}

// At most 255 characters and the NUL, whatever the caller passes.
void CopyTip(char* destination, const char* text) {
  size_t n = 0;
  if (text)
    while (n < 255 && text[n]) n++;
  memcpy(destination, text ? text : "", n);
  destination[n] = '\0';
}

// What fits of `text`, no double-byte character split.
void CopyWhole(char* destination, int size, const char* text) {
  int n = text ? Cp936Prefix(text, size - 1) : 0;
  memcpy(destination, text, n);
  destination[n] = '\0';
}

}  // namespace

HICON CreateTrayPicture(const uint32_t* pixels) {
  BITMAPINFO format;
  memset(&format, 0, sizeof format);
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = TRAY_PICTURE_SIZE;
  format.bmiHeader.biHeight = -TRAY_PICTURE_SIZE;  // rows from the top, as drawn
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = NULL;
  HBITMAP colour = CreateDIBSection(NULL, &format, DIB_RGB_COLORS, &bits, NULL, 0);
  // The mask, for shells that ignore the alpha: set where the picture is
  // clear, whose colour is black so that the screen shows through. Rows of
  // 16 pixels are two bytes, as CreateBitmap wants them (whole words).
  static_assert(TRAY_PICTURE_SIZE == 16, "one mask row is one word");
  uint8_t mask_bits[TRAY_PICTURE_SIZE * 2];
  memset(mask_bits, 0, sizeof mask_bits);
  for (int i = 0; i < TRAY_PICTURE_PIXELS; i++)
    if ((pixels[i] >> 24) == 0) mask_bits[i / 8] |= (uint8_t)(0x80 >> (i % 8));
  HBITMAP mask = CreateBitmap(TRAY_PICTURE_SIZE, TRAY_PICTURE_SIZE, 1, 1, mask_bits);
  HICON icon = NULL;
  if (colour && bits && mask) {
    uint32_t* out = (uint32_t*)bits;
    for (int i = 0; i < TRAY_PICTURE_PIXELS; i++) out[i] = (pixels[i] >> 24) ? pixels[i] : 0;
    ICONINFO info;
    memset(&info, 0, sizeof info);
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    icon = CreateIconIndirect(&info);
  }
  // The icon holds copies of both.
  if (mask) DeleteObject(mask);
  if (colour) DeleteObject(colour);
  return icon;
}

TrayIcon::TrayIcon(HWND window_, UINT identifier, const char* tip_)
    : added(0),
      window(window_),
      icon_id(identifier),
      icon_resource((int32_t)identifier),
      readding(0),
      balloons_supported(ShellMajorVersion() >= 5),
      temperature(0) {
  CopyTip(tip, tip_);
  Add();
}

TrayIcon::~TrayIcon() { Remove(0); }

int TrayIcon::Add() {
  NOTIFYICONDATAA data;
  Prepare(&data, kAddSize, window, icon_id);
  data.uFlags = NIF_MESSAGE;
  data.uCallbackMessage = WMU_TRAY;
  HICON picture = NULL;
  if (icon_resource) {
    // A picture that does not load leaves the field empty; the add is
    // still worth sending.
    picture = LoadTrayPicture(icon_resource, temperature);
    data.hIcon = picture;
    data.uFlags |= NIF_ICON;
  }
  if (tip[0]) {
    lstrcpynA(data.szTip, tip, kShellTipCount);
    data.uFlags |= NIF_TIP;
  }
  added = shell_notify_icon(NIM_ADD, &data);
  if (!added) added = shell_notify_icon(NIM_ADD, &data);
  if (picture) DestroyIcon(picture);
  return added;
}

void TrayIcon::Remove(int keep_fields) {
  NOTIFYICONDATAA data;
  Prepare(&data, kChangeSize, window, icon_id);
  shell_notify_icon(NIM_DELETE, &data);
  if (keep_fields) return;
  window = NULL;
  icon_id = 0;
  icon_resource = 0;
  tip[0] = '\0';
  temperature = 0;
}

void TrayIcon::ReAdd() {
  Remove(1);
  Add();
}

int TrayIcon::SetIcon(int number, int temperature_) {
  // Stored first, so that a re-add shows the new picture.
  icon_resource = number;
  temperature = TrayTemperatureShown(temperature_) ? temperature_ : 0;
  NOTIFYICONDATAA data;
  Prepare(&data, kChangeSize, window, icon_id);
  data.uFlags = NIF_ICON;
  HICON picture = LoadTrayPicture(number, temperature);
  data.hIcon = picture;
  BOOL result = shell_notify_icon(NIM_MODIFY, &data);
  if (picture) DestroyIcon(picture);
  // The shell refuses a change when it no longer knows the icon, e.g.
  // after Explorer restarted.
  if (!result) ReAdd();
  return result;
}

int TrayIcon::SetTip(const char* text) {
  // Compared as it would be stored, so an overlong text that keeps coming
  // does not reach the shell every time.
  char wanted[sizeof tip];
  CopyTip(wanted, text);
  if (strcmp(wanted, tip) == 0) return 0;
  memcpy(tip, wanted, sizeof tip);
  NOTIFYICONDATAA data;
  Prepare(&data, kChangeSize, window, icon_id);
  data.uFlags = NIF_TIP;
  lstrcpynA(data.szTip, tip, kShellTipCount);
  BOOL result = shell_notify_icon(NIM_MODIFY, &data);
  if (result) return result;
  if (!readding) {
    readding = 1;
    ReAdd();
    readding = 0;
  }
  return 0;
}

int TrayIcon::ShowBalloon(const char* title, const char* text, DWORD info_flags) {
  if (!balloons_supported) return 0;
  NOTIFYICONDATAA data;
  Prepare(&data, kAddSize, window, icon_id);
  data.uFlags = NIF_INFO;
  CopyWhole(data.szInfo, sizeof data.szInfo, text);
  CopyWhole(data.szInfoTitle, sizeof data.szInfoTitle, title);
  data.dwInfoFlags = info_flags;
  data.uTimeout = kBalloonMs;
  BOOL result = shell_notify_icon(NIM_MODIFY, &data);
  if (!result) {
    // The shell forgot the icon: it comes back, then the balloon once more.
    ReAdd();
    result = shell_notify_icon(NIM_MODIFY, &data);
  }
  return result;
}
