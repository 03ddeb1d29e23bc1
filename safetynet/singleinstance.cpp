#include "safetynet/singleinstance.h"

#include <windows.h>
#include <stdio.h>

#include "ec/seams.h"
#include "log/eventlog.h"
#include "res/messages.h"
#include "text/format.h"

namespace {

// Global, so that a copy in another session of fast user switching counts.
const char kInstanceMutex[] = "Global\\Quorvel.Instance";

// The first copy's dialog marks itself with its process's id; a mark that
// another process put there does not count.
BOOL CALLBACK FindMarked(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (!process || (DWORD)(ULONG_PTR)GetPropA(window, FIRST_COPY_PROPERTY) != process) return TRUE;
  *(HWND*)found = window;
  return FALSE;
}

// Posted, not sent: the request waits in the queue until the first copy's
// message loop runs, however long its start still takes. A refusal (its
// filter for the message not yet set on Vista and later) is tried again.
int PostToFirstCopy(UINT show) {
  HWND first = NULL;
  EnumWindows(FindMarked, (LPARAM)&first);
  return first && PostMessageA(first, show, 0, 0);
}

}  // namespace

int NameIsOurs(int created, unsigned long error) {
  if (created) return error != ERROR_ALREADY_EXISTS;
  // Made by a copy running as another user (elevated): ours to see, not to
  // open. Another kind of object of that name leaves it to no mutex at all.
  return error != ERROR_ACCESS_DENIED && error != ERROR_INVALID_HANDLE;
}

int TakeSingleInstance() {
  // Never closed when ours: the process holds it to its end.
  HANDLE mutex = CreateMutexA(NULL, FALSE, kInstanceMutex);
  DWORD error = GetLastError();
  if (NameIsOurs(mutex != NULL, error)) return 1;
  // Else it would keep the name alive after the first copy ended.
  if (mutex) CloseHandle(mutex);
  return 0;
}

int ShowFirstCopy() {
  // The first copy may come to the front only with the leave of the one that
  // has it now: this one, started by the user.
  AllowSetForegroundWindow(ASFW_ANY);
  UINT show = RegisterWindowMessageA(SHOW_REQUEST_MESSAGE);
  if (!show) return 0;
  for (DWORD waited = 0;; waited += FIRST_WINDOW_POLL_MS) {
    if (PostToFirstCopy(show)) return 1;
    if (waited >= FIRST_WINDOW_WAIT_MS) return 0;
    sleep_ms(FIRST_WINDOW_POLL_MS);
  }
}

void ReportNameHeld() {
  char text[256];
  // "Quorvel did not start: the mutex <name> is held by another program (or
  // by a copy of Quorvel in another user's session), and no Quorvel window
  // answered; the fan is not under this program's control"
  FormatText(text, sizeof text,
             "Quorvel 未启动: 互斥体 %s 已被另一个程序 (或另一个用户会话中的 Quorvel 副本) 占用, "
             "且没有 Quorvel 窗口应答; 风扇不受本程序控制",
             kInstanceMutex);
  AppendLogFileLine(text);
  MessageBoxA(NULL, text, "Quorvel", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
