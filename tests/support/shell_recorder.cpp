#include "tests/support/shell_recorder.h"

#include <string.h>

#include "res/messages.h"
#include "ui/traypicture.h"

std::vector<BYTE> IconPixels(HICON icon) {
  std::vector<BYTE> pixels;
  ICONINFO info;
  if (!icon || !GetIconInfo(icon, &info)) return pixels;
  if (info.hbmColor) {
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = 16;
    format.bmiHeader.biHeight = 16;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    pixels.resize(16 * 16 * 4);
    HDC screen = GetDC(NULL);
    if (GetDIBits(screen, info.hbmColor, 0, 16, pixels.data(), &format, DIB_RGB_COLORS) != 16)
      pixels.assign(1, 0);  // alive, but unreadable: still not "none"
    ReleaseDC(NULL, screen);
    DeleteObject(info.hbmColor);
  } else {
    pixels.assign(1, 0);
  }
  DeleteObject(info.hbmMask);
  return pixels;
}

bool IconAlive(HICON icon) { return !IconPixels(icon).empty(); }

std::vector<BYTE> DrawnTrayPixels(int number, int temperature) {
  uint32_t drawn[TRAY_PICTURE_PIXELS];
  if (!(temperature ? DrawTrayPicture(number, temperature, drawn)
                    : DrawPlainTrayPicture(number, drawn)))
    return {};
  // IconPixels reads rows from the bottom, each pixel blue, green, red, alpha.
  std::vector<BYTE> bytes(TRAY_PICTURE_PIXELS * 4);
  for (int y = 0; y < TRAY_PICTURE_SIZE; y++)
    memcpy(&bytes[(TRAY_PICTURE_SIZE - 1 - y) * TRAY_PICTURE_SIZE * 4],
           &drawn[y * TRAY_PICTURE_SIZE], TRAY_PICTURE_SIZE * 4);
  return bytes;
}

namespace shell_recorder {

std::vector<ShellCall> calls;
int refuse[3];
bool pass_on;
std::function<void(const ShellCall&)> during_call;

void Reset() {
  calls.clear();
  memset(refuse, 0, sizeof refuse);
  pass_on = false;
  during_call = nullptr;
}

BOOL WINAPI Record(DWORD message, PNOTIFYICONDATAA data) {
  ShellCall c;
  c.message = message;
  c.size = data->cbSize;
  c.flags = data->uFlags;
  c.callback = data->uCallbackMessage;
  c.window = data->hWnd;
  c.id = data->uID;
  c.tip.assign(data->szTip, strnlen(data->szTip, sizeof data->szTip));
  c.icon = data->hIcon;
  c.pixels = IconPixels(data->hIcon);
  c.info_flags = 0;
  c.timeout = 0;
  if (data->cbSize >= 488) {
    c.info.assign(data->szInfo, strnlen(data->szInfo, sizeof data->szInfo));
    c.info_title.assign(data->szInfoTitle, strnlen(data->szInfoTitle, sizeof data->szInfoTitle));
    c.info_flags = data->dwInfoFlags;
    c.timeout = data->uTimeout;
  }
  if (message <= NIM_DELETE && refuse[message] > 0) {
    refuse[message]--;
    c.result = FALSE;
  } else {
    c.result = pass_on ? Shell_NotifyIconA(message, data) : TRUE;
  }
  calls.push_back(c);
  if (during_call) during_call(c);
  return c.result;
}

}  // namespace shell_recorder
