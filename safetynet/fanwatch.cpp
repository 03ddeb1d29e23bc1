#include "safetynet/fanwatch.h"

#include <stdio.h>
#include <string.h>

#include "safetynet/guardline.h"
#include "safetynet/runmarker.h"
#include "text/format.h"

FanWatch::FanWatch()
    : enabled(0),
      process(NULL),
      flag(NULL),
      start_failed(0),
      regulating(0),
      dual_fan(0),
      log_fn(NULL),
      log_context(NULL) {}

void FanWatch::SetLog(WatchLogFn log, void* context) {
  log_fn = log;
  log_context = context;
}

void FanWatch::Log(const char* text) {
  if (log_fn) log_fn(log_context, text);
}

// Both handles are made inheritable for the guard alone: the process is
// started with inheritance, and nothing else of ours is inheritable.
int FanWatch::StartGuard() {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  if (!flag) flag = CreateEventA(&inherit, TRUE, FALSE, NULL);
  HANDLE self = NULL;
  int ok =
      flag != NULL && DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                                      &self, SYNCHRONIZE | PROCESS_QUERY_INFORMATION, TRUE, 0);
  char exe[MAX_PATH];
  char line[MAX_PATH + 64];
  DWORD n = GetModuleFileNameA(NULL, exe, sizeof exe);
  ok = ok && n > 0 && n < sizeof exe &&
       FormatGuardCommandLine(line, sizeof line, exe, self, flag, dual_fan);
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
    if (!start_failed) {
      char text[160];
      FormatText(text, sizeof text,
                 "无法启动守护进程 (错误 %lu): 照常调节风扇, 程序被终止时风扇不会交还", error);
      Log(text);
    }
    start_failed = 1;
    return 0;
  }
  CloseHandle(started.hThread);
  process = started.hProcess;
  start_failed = 0;
  return 1;
}

void FanWatch::Start(int active) {
  if (enabled && active && !process) StartGuard();
}

void FanWatch::Arm() {
  if (!enabled) return;
  if (!process) StartGuard();
  if (flag) SetEvent(flag);
  if (!regulating) MarkRegulating();
  regulating = 1;
}

void FanWatch::Disarm() {
  if (!enabled || !regulating) return;
  if (flag) ResetEvent(flag);
  RemoveRunMarker();
  regulating = 0;
}

// A guard that ended (killed) is replaced while the fan needs it, a guard
// that could not start is tried again, the marker's time moves on.
void FanWatch::Check() {
  if (!enabled) return;
  int again = start_failed;
  if (process && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    process = NULL;
    char text[64];
    FormatText(text, sizeof text, "守护进程已结束 (退出码 %lu)", code);
    Log(text);
    again = 1;
  }
  if (!regulating) return;  // the next write starts one
  if (!process && StartGuard() && again) Log("守护进程已重新启动");
  MarkRegulating();
}

void FanWatch::ClearFlag() {
  if (flag) ResetEvent(flag);
}
