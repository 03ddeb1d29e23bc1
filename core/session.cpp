// The end of the session, sleep and resume, a restarted shell, a crash: the
// window's side of the ways the program stops watching the fan without the
// exit command. Their rules and state are the safety net's (safetynet/).
#include <stdio.h>
#include <string.h>

#include "core/maindialog.h"
#include "ec/ecport.h"
#include "text/format.h"

#ifndef ENDSESSION_CLOSEAPP
#define ENDSESSION_CLOSEAPP 0x00000001
#endif
#ifndef ENDSESSION_CRITICAL
#define ENDSESSION_CRITICAL 0x40000000
#endif

namespace {

// A dialog answers through DWLP_MSGRESULT; a bare TRUE is not what the
// sender sees.
INT_PTR Answer(HWND window, LONG_PTR result) {
  SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace

// Sleep and the end of the session: the system goes on as soon as the
// message returns, so the hand-back is asked of the EC thread and waited for
// here (bounded), handing on only the EC thread's answers. A reading out at
// the EC thread gives up at once; the command then runs under a deadline.
// The one place the window thread waits for the EC.
void MainDialog::HandBack(const char* reason, HandBackNext next) {
  hand_back_waiting = 1;
  if (!settings.active || fan_locked) {
    AfterHandBack(next, 1);
    return;
  }
  DWORD started = GetTickCount();
  read_wanted = 0;
  if (ec_job == EC_JOB_READING) ec_cancel = 1;
  int final_command = next == AFTER_HAND_BACK_END;
  AskFanCommand(reason, 0x80, final_command, final_command ? AfterEndSession : AfterSleep);
  while (hand_back_waiting) {
    DWORD spent = GetTickCount() - started;
    if (spent >= SESSION_WAIT_MS) break;
    // The deadline: the command's waits fail from here, whatever the EC does.
    if (spent >= SESSION_COMMAND_MS && ec_job == EC_JOB_FAN) ec_cancel = 1;
    MSG answer;
    if (PeekMessageA(&answer, window, WMU_READ_DONE, WMU_READ_DONE, PM_REMOVE)) {
      ec_cancel = 0;  // the reading is over; the command comes next
      HandleMessage(window, answer.message, answer.wParam, answer.lParam);
    } else if (PeekMessageA(&answer, window, WMU_FAN_DONE, WMU_FAN_DONE, PM_REMOVE)) {
      HandleMessage(window, answer.message, answer.wParam, answer.lParam);
    } else {
      DWORD left = SESSION_WAIT_MS - spent;
      MsgWaitForMultipleObjects(0, NULL, FALSE, left < 50 ? left : 50, QS_POSTMESSAGE);
    }
  }
  ec_cancel = 0;
  if (!hand_back_waiting) return;
  // No answer in time: one that comes later changes nothing more, and the
  // guard hands back once the process has ended.
  AppendLog("EC 无应答, 无法交还风扇控制");
  AfterHandBack(next, 0);
}

// A failed hand-back before sleep or at the end of the session is not
// repeated: the system does not wait, and the guard takes over once the
// process ends.
void MainDialog::AfterHandBack(HandBackNext next, int) {
  if (!hand_back_waiting) return;  // one that came after its time
  hand_back_waiting = 0;
  if (next != AFTER_HAND_BACK_END) return;
  if (end_process) end_process(this);
  Quit();
}

INT_PTR MainDialog::QueryEndSession(LPARAM flags) {
  char text[128];
  FormatText(text, sizeof text, "会话即将结束 (%s%s%s)",
             (flags & ENDSESSION_LOGOFF) ? "注销" : "关机",
             (flags & ENDSESSION_CLOSEAPP) ? ", 关闭程序" : "",
             (flags & ENDSESSION_CRITICAL) ? ", 强制" : "");
  AppendLog(text);
  return Answer(window, TRUE);  // never a veto
}

void MainDialog::EndSession(WPARAM ending, LPARAM) {
  if (!ending) {
    AppendLog("会话未结束, 继续调节");
    return;
  }
  session.End();
  HandBack("会话结束", AFTER_HAND_BACK_END);
}

INT_PTR MainDialog::PowerEvent(WPARAM event) {
  switch (event) {
    case PBT_APMSUSPEND:
      Suspend();
      break;
    case PBT_APMQUERYSUSPENDFAILED:
      Resume(0);
      break;
    case PBT_APMRESUMEAUTOMATIC:
    case PBT_APMRESUMESUSPEND:
    case PBT_APMRESUMECRITICAL:
      Resume(1);
      break;
  }
  return Answer(window, TRUE);  // PBT_APMQUERYSUSPEND: sleep is allowed
}

void MainDialog::Suspend() {
  if (session.Suspend()) HandBack("睡眠前", AFTER_HAND_BACK_SLEEP);
}

// The mode takes over from what the first reading shows, as after the start.
void MainDialog::Resume(int read_now) {
  int step = session.Resume(read_now, GetTickCount());
  if (step & RESUME_NEW_WAKE) previous_mode = ModeBios;
  if (step & RESUME_READ) PostMessageA(window, WMU_READ, 0, 0);
}

int MainDialog::InWakeGrace() { return session.InWakeGrace(GetTickCount()); }

void MainDialog::ReportWake() {
  char text[96];
  FormatText(text, sizeof text, "唤醒后 EC 显示风扇控制 0x%02x", (unsigned)state.fan_control);
  AppendLog(text);
}

// An elevated program on Windows Vista and later gets these from Explorer
// and from a second copy only when it lets them through; Windows XP has no
// such filter, so the call is looked up, not imported.
void MainDialog::AllowShellMessages() {
  typedef BOOL(WINAPI * MessageFilterFn)(UINT message, DWORD flag);
  HMODULE user32 = GetModuleHandleA("user32.dll");
  MessageFilterFn allow =
      user32 ? (MessageFilterFn)(void*)GetProcAddress(user32, "ChangeWindowMessageFilter") : NULL;
  if (!allow) return;
  allow(taskbar_created, 1);  // MSGFLT_ADD
  allow(show_request, 1);
}

void MainDialog::CrashHandBack(const char* what) {
  HandBackAfterCrash(what, settings.active, &fan_locked, ec_lock, watch);
}
