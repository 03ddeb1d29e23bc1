// The main process' side of the guard and the marker.
#include "core/guardlink.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/maindialog.h"
#include "log/runmarker.h"

namespace {

const char kGuardSwitch[] = "--guard";

}  // namespace

int FormatGuardCommandLine(char* out, int size, const char* exe, HANDLE process, HANDLE flag) {
  int n = snprintf(out, (size_t)size, "\"%s\" %s %lu %lu", exe, kGuardSwitch,
                   (unsigned long)(ULONG_PTR)process, (unsigned long)(ULONG_PTR)flag);
  return n > 0 && n < size;
}

int ParseGuardArguments(const char* arguments, HANDLE* process, HANDLE* flag) {
  if (!arguments) return 0;
  while (*arguments == ' ') arguments++;
  size_t n = sizeof kGuardSwitch - 1;
  if (strncmp(arguments, kGuardSwitch, n) != 0 || arguments[n] != ' ') return 0;
  char* end = NULL;
  unsigned long p = strtoul(arguments + n, &end, 10);
  unsigned long f = strtoul(end, &end, 10);
  while (*end == ' ') end++;
  if (p == 0 || f == 0 || *end) return 0;
  *process = (HANDLE)(ULONG_PTR)p;
  *flag = (HANDLE)(ULONG_PTR)f;
  return 1;
}

// Both handles are made inheritable for the guard alone: the process is
// started with inheritance, and nothing else of ours is inheritable.
int MainDialog::StartGuard() {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  if (!guard_flag) guard_flag = CreateEventA(&inherit, TRUE, FALSE, NULL);
  HANDLE self = NULL;
  int ok = guard_flag != NULL &&
           DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                           SYNCHRONIZE | PROCESS_QUERY_INFORMATION, TRUE, 0);
  char exe[MAX_PATH];
  char line[MAX_PATH + 64];
  DWORD n = GetModuleFileNameA(NULL, exe, sizeof exe);
  ok = ok && n > 0 && n < sizeof exe &&
       FormatGuardCommandLine(line, sizeof line, exe, self, guard_flag);
  PROCESS_INFORMATION started;  // read only after a start
  if (ok) {
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    ok = CreateProcessA(exe, line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &started) != 0;
  }
  DWORD error = GetLastError();
  if (self) CloseHandle(self);  // the guard has its own copy
  if (!ok) {
    if (!guard_start_failed) {
      char text[160];
      snprintf(text, sizeof text,
               "无法启动守护进程 (错误 %lu): 照常调节风扇, 程序被终止时风扇不会交还", error);
      AppendLog(text);
    }
    guard_start_failed = 1;
    return 0;
  }
  CloseHandle(started.hThread);
  guard_process = started.hProcess;
  guard_start_failed = 0;
  return 1;
}

void MainDialog::StartWatch() {
  if (guard_enabled && settings.active && !guard_process) StartGuard();
}

void MainDialog::ArmWatch() {
  if (!guard_enabled) return;
  if (!guard_process) StartGuard();
  if (guard_flag) SetEvent(guard_flag);
  if (!regulating) MarkRegulating();
  regulating = 1;
}

void MainDialog::DisarmWatch() {
  if (!guard_enabled || !regulating) return;
  if (guard_flag) ResetEvent(guard_flag);
  RemoveRunMarker();
  regulating = 0;
}

// Once a cycle: a guard that ended (killed) is replaced while the fan needs
// it, a guard that could not start is tried again, the marker's time moves on.
void MainDialog::CheckGuard() {
  if (!guard_enabled) return;
  int again = guard_start_failed;
  if (guard_process && WaitForSingleObject(guard_process, 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(guard_process, &code);
    CloseHandle(guard_process);
    guard_process = NULL;
    char text[64];
    snprintf(text, sizeof text, "守护进程已结束 (退出码 %lu)", code);
    AppendLog(text);
    again = 1;
  }
  if (!regulating) return;  // the next write starts one
  if (!guard_process && StartGuard() && again) AppendLog("守护进程已重新启动");
  MarkRegulating();
}
