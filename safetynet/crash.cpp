#include "safetynet/crash.h"

#include <windows.h>
#include <signal.h>
#include <stdio.h>

#include "ec/handback.h"
#include "log/eventlog.h"
#include "safetynet/runmarker.h"
#include "text/format.h"

namespace {

CrashFn crash_hand_back = NULL;
void* crash_context = NULL;
LONG crashed = 0;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = NULL;

// Once, whichever way comes first. std::terminate is not hooked: its handler
// would link in the exception runtime; its default ends in abort.
void HandBackOnce(const char* what) {
  if (crash_hand_back && InterlockedExchange(&crashed, 1) == 0)
    crash_hand_back(crash_context, what);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
  char what[32];
  FormatText(what, sizeof what, "异常 0x%08lx",
             info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0ul);
  HandBackOnce(what);
  return previous_filter ? previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) { HandBackOnce("abort"); }

}  // namespace

void InstallCrashHandBack(CrashFn hand_back, void* context) {
  crash_hand_back = hand_back;
  crash_context = context;
  previous_filter = SetUnhandledExceptionFilter(OnUnhandledException);
  signal(SIGABRT, OnAbort);
}

void HandBackAfterCrash(const char* what, int active, int32_t* fan_locked, EcLock& lock,
                        FanWatch& watch) {
  if (!active || *fan_locked || !watch.regulating) return;
  int verified = 0, read = 0;
  uint8_t fan = 0;
  // The lock is kept: the other threads go on until the process ends, and
  // no command of theirs may write over the hand-back.
  if (lock.Lock(CRASH_LOCK_WAIT_MS)) verified = HandBackFan(1, 0, &fan, &read);
  if (verified) {
    InterlockedExchange((LONG volatile*)fan_locked, 1);
    watch.ClearFlag();
    RemoveRunMarker();
  }
  char text[160];
  FormatText(text, sizeof text, "程序崩溃 (%s): 设置风扇控制到 0x80, 结果: %s", what,
             verified ? "OK" : "无法设定风扇状态!!!!");
  AppendLogFileLine(text);
}
