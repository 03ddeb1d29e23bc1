// Stands in for Shell_NotifyIconA: keeps what each call carried, refuses
// on request, and can pass calls on to the real shell.
#ifndef QUORVEL_TESTS_SUPPORT_SHELL_RECORDER_H
#define QUORVEL_TESTS_SUPPORT_SHELL_RECORDER_H

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

struct ShellCall {
  DWORD message;
  DWORD size;
  UINT flags;
  UINT callback;
  HWND window;
  UINT id;
  std::string tip;
  HICON icon;
  std::vector<BYTE> pixels;  // of the icon as the shell got it; empty: none
  // The balloon, when the size has its fields.
  std::string info;
  std::string info_title;
  DWORD info_flags;
  UINT timeout;
  BOOL result;
};

// The 16 x 16 colour image of an icon as 32-bit pixels; empty when the
// handle is not a live icon.
std::vector<BYTE> IconPixels(HICON icon);
bool IconAlive(HICON icon);
// The tray picture `number` with `temperature` drawn in, the plain one for 0
// (ui/traypicture.h), as IconPixels gives an icon; empty when none is drawn.
std::vector<BYTE> DrawnTrayPixels(int number, int temperature = 0);

namespace shell_recorder {
extern std::vector<ShellCall> calls;
// Calls of that message still to be refused (NIM_ADD, NIM_MODIFY, NIM_DELETE).
extern int refuse[3];
// Real calls behind the recording instead of made-up success.
extern bool pass_on;
// Runs inside a call, after it was recorded.
extern std::function<void(const ShellCall&)> during_call;
void Reset();
BOOL WINAPI Record(DWORD message, PNOTIFYICONDATAA data);
}  // namespace shell_recorder

#endif
