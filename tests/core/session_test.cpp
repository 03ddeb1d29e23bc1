// The ways the dialog stops watching the fan other than the exit command, on
// the real dialog with the scripted EC: sleep and resume, the end of the
// session, a restarted shell and a crash.
#include <windows.h>

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/core/dialog_fixture.h"
#include "tests/support/shell_recorder.h"
#include "tests/support/threadrun.h"
#include "ui/trayicon.h"

namespace {

class Session : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    app_instance = GetModuleHandleA(NULL);  // the tray pictures
    ec.regs[0x2F] = 0x03;
    for (int i = 0; i < SENSOR_COUNT; i++) ec.regs[sensor_map[i].reg] = 45;
  }

  INT_PTR Send(UINT message, WPARAM wparam, LPARAM lparam = 0) {
    return dialog.HandleMessage(dialog.window, message, wparam, lparam);
  }
  // What the sender of a message to a dialog gets.
  LONG_PTR Answer() { return GetWindowLongPtrA(dialog.window, DWLP_MSGRESULT); }

  int FanWrites() {
    int n = 0;
    for (const std::string& t : ec.transactions) n += t.rfind("w2f=", 0) == 0;
    return n;
  }
};

TEST_F(Session, SuspendHandsBackOnceAndStopsTheCycleUntilResume) {
  dialog.ModeToRadios(ModeBios);
  SetWindowLongPtrA(dialog.window, DWLP_MSGRESULT, 0);
  EXPECT_EQ(TRUE, Send(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND));
  EXPECT_EQ(TRUE, Answer());
  EXPECT_EQ(0, ec.PortCalls()) << "the query changes nothing";

  SetWindowLongPtrA(dialog.window, DWLP_MSGRESULT, 0);
  Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
  EXPECT_EQ(TRUE, Answer());  // before the log view is read through the window
  EXPECT_EQ(0x80, ec.regs[0x2F]);
  EXPECT_EQ("睡眠前: 设置风扇控制到 0x80, 结果: OK", LastLog());
  ec.Forget();
  TakeReads();

  Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
  Send(WM_TIMER, TIMER_CYCLE);
  Send(WMU_READ, 0);
  Send(WMU_READ_DONE, 0);  // a reading the hand-back cut short
  EXPECT_FALSE(dialog.EcBusy());
  EXPECT_EQ(0, ec.PortCalls());
  EXPECT_EQ(0, dialog.read_errors);
  TakeReads();  // the timer's

  Send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
  EXPECT_EQ(ModeBios, dialog.previous_mode) << "the mode takes over as after the start";
  EXPECT_EQ(1, TakeReads()) << "a reading at once";
  Send(WMU_READ, 0);
  Finish();
  EXPECT_EQ(0, FanWrites()) << "BIOS mode finds 0x80 and changes nothing";
  std::vector<std::string> lines = LogTexts();
  EXPECT_EQ(1, (int)std::count(lines.begin(), lines.end(), "唤醒后 EC 显示风扇控制 0x80"));
}

TEST_F(Session, FailedSuspendResumesWithoutAWake) {
  Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
  TakeReads();
  Send(WM_POWERBROADCAST, PBT_APMQUERYSUSPENDFAILED);
  EXPECT_EQ(0, TakeReads()) << "the next tick reads";
  Send(WMU_READ, 0);
  Finish();
  for (const std::string& line : LogTexts()) EXPECT_EQ(std::string::npos, line.find("唤醒后"));
}

// Failed readings right after a wake are logged but not counted; at other
// times the limit holds as before.
TEST_F(Session, ReadErrorsAfterAWakeDoNotCount) {
  struct {
    const char* name;
    std::vector<WPARAM> events;
    int failures;
    int hand_backs;
  } const cases[] = {
      {"no wake", {}, 2, 1},
      {"wake", {PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC}, 5, 0},
      {"critical wake without a suspend", {PBT_APMRESUMECRITICAL}, 5, 0},
      {"failed suspend is no wake", {PBT_APMSUSPEND, PBT_APMQUERYSUSPENDFAILED}, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA("quorvel.log");
    MainDialog d;
    d.window = CreateRealDialog();
    d.StartEcThread();
    d.settings.active = 1;
    d.settings.max_read_errors = 1;
    ec.regs[0x2F] = 0x03;
    for (WPARAM e : c.events) d.HandleMessage(d.window, WM_POWERBROADCAST, e, 0);
    ec.Forget();
    for (int i = 0; i < c.failures; i++) d.HandleMessage(d.window, WMU_READ_DONE, 0, 0);
    for (DWORD start = GetTickCount(); d.EcBusy() && GetTickCount() - start < 5000;) {
      MSG m;
      if (PeekMessageA(&m, d.window, WMU_FAN_DONE, WMU_FAN_DONE, PM_REMOVE))
        d.HandleMessage(d.window, m.message, m.wParam, m.lParam);
      else
        MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_POSTMESSAGE);
    }
    int hand_backs = 0;
    for (const std::string& t : ec.transactions) hand_backs += t == "w2f=80";
    EXPECT_EQ(c.hand_backs, hand_backs);
    EXPECT_EQ(c.failures, CountOf(ReadWholeFile("quorvel.log"),
                                  "Warning: Can't read Status (possible conflict with "
                                  "other software)\r\n"));
    TakeMessages(d.window, WMU_READ);
  }
}

// Nothing is written when the program only watches or already handed back.
TEST_F(Session, PassiveOrHandedBackWritesNothingAtSleepOrSessionEnd) {
  struct {
    int active, fan_locked;
  } const cases[] = {{0, 0}, {1, 1}, {2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "active " << c.active << ", locked " << c.fan_locked);
    MainDialog d;
    d.window = CreateRealDialog();
    d.StartEcThread();
    d.settings.active = c.active;
    d.fan_locked = c.fan_locked;
    ec.Forget();
    d.HandleMessage(d.window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    d.HandleMessage(d.window, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(0, ec.writes);
    EXPECT_EQ(1, TakeMessages(d.window, WMU_QUIT)) << "the session end ends the loop";
  }
}

TEST_F(Session, EndSessionQueryNeverVetoesAndAnEndThatDidNotComeGoesOn) {
  SetWindowLongPtrA(dialog.window, DWLP_MSGRESULT, 0);
  EXPECT_EQ(TRUE, Send(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
  EXPECT_EQ(TRUE, Answer());
  EXPECT_EQ("会话即将结束 (注销)", LastLog());
  Send(WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_EQ("会话未结束, 继续调节", LastLog());
  EXPECT_EQ(0, ec.writes);
  EXPECT_EQ(0, TakeMessages(dialog.window, WMU_QUIT));
  Send(WMU_READ, 0);
  Finish();  // still regulating
}

TEST_F(Session, EndSessionHandsBackForGoodAndEnds) {
  Send(WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(0x80, ec.regs[0x2F]);
  EXPECT_EQ(1, FanWrites());
  EXPECT_EQ("会话结束: 设置风扇控制到 0x80, 结果: OK", LastLog());
  EXPECT_EQ(1, dialog.fan_locked);
  EXPECT_EQ(1, TakeMessages(dialog.window, WMU_QUIT));
  Send(WMU_READ, 0);
  EXPECT_FALSE(dialog.EcBusy());
}

TEST_F(Session, RestartedShellGetsTheIconWithItsPictureAndTip) {
  shell_recorder::Reset();
  shell_notify_icon = shell_recorder::Record;
  Send(dialog.taskbar_created, 0);  // no icon: nothing to add
  EXPECT_TRUE(shell_recorder::calls.empty());

  dialog.tray = new TrayIcon(dialog.window, TRAY_ICON_ID, "Thinkpad Quorvel");
  dialog.tray->SetIcon(IDI_TRAY_LEVEL2);
  dialog.tray->SetTip("58℃ 智能");
  shell_recorder::calls.clear();
  EXPECT_EQ(0, Send(dialog.taskbar_created, 0));
  ASSERT_FALSE(shell_recorder::calls.empty());
  const ShellCall& add = shell_recorder::calls.back();
  EXPECT_EQ((DWORD)NIM_ADD, add.message);
  EXPECT_EQ((UINT)(NIF_MESSAGE | NIF_ICON | NIF_TIP), add.flags);
  EXPECT_EQ((UINT)WMU_TRAY, add.callback);
  EXPECT_EQ("58℃ 智能", add.tip);
  EXPECT_EQ(DrawnTrayPixels(IDI_TRAY_LEVEL2), add.pixels);
  int adds = 0;
  for (const ShellCall& c : shell_recorder::calls) adds += c.message == NIM_ADD;
  EXPECT_EQ(1, adds);
  delete dialog.tray;
  dialog.tray = NULL;
  shell_notify_icon = Shell_NotifyIconA;
  shell_recorder::Reset();
}

struct LockHolder {
  MainDialog* dialog;
  HANDLE locked, release;
};

DWORD WINAPI HoldLock(LPVOID parameter) {
  LockHolder* h = (LockHolder*)parameter;
  h->dialog->ec_lock.Lock(INFINITE);
  SetEvent(h->locked);
  WaitForSingleObject(h->release, INFINITE);
  h->dialog->ec_lock.Release();
  return 0;
}

DWORD WINAPI TryLock(LPVOID parameter) {
  EcLock& lock = ((MainDialog*)parameter)->ec_lock;
  if (!lock.Lock(0)) return 0;
  lock.Release();
  return 1;
}

// The crash path never waits long: a reading that holds the lock (here a
// thread that never lets go) costs the hand-back, not the crash's progress.
TEST_F(Session, CrashHandsBackOnlyWhileRegulatingAndWaitsNotLongForTheLock) {
  struct {
    const char* name;
    int regulating;
    bool lock_held;
    int writes;
    const char* line;
  } const cases[] = {
      {"not regulating", 0, false, 0, nullptr},
      {"regulating", 1, false, 1, "程序崩溃 (abort): 设置风扇控制到 0x80, 结果: OK"},
      {"lock held", 1, true, 0,
       "程序崩溃 (abort): 设置风扇控制到 0x80, 结果: 无法设定风扇状态!!!!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA("quorvel.log");
    ec.regs[0x2F] = 0x03;
    ec.Forget();
    dialog.watch.regulating = c.regulating;
    HANDLE release = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE locked = CreateEventA(NULL, TRUE, FALSE, NULL);
    LockHolder holder = {&dialog, locked, release};
    HANDLE thread = NULL;
    if (c.lock_held) {
      thread = CreateThread(NULL, 0, HoldLock, &holder, 0, NULL);
      ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(locked, 5000));
    }
    dialog.CrashHandBack("abort");
    if (c.writes > 0) {
      // Nothing of this process writes after it: the lock stays with the
      // crashing thread and the fan is locked.
      EXPECT_EQ(0u, RunOnThread(TryLock, &dialog, 5000));
      EXPECT_EQ(1, dialog.fan_locked);
      dialog.ec_lock.Release();
      dialog.fan_locked = 0;
    }
    SetEvent(release);
    if (thread) {
      WaitForSingleObject(thread, 5000);
      CloseHandle(thread);
    }
    CloseHandle(release);
    CloseHandle(locked);
    EXPECT_EQ(c.writes, FanWrites());
    std::string log = ReadWholeFile("quorvel.log");
    if (c.line)
      EXPECT_EQ(1, CountOf(log, std::string(c.line) + "\r\n")) << log;
    else
      EXPECT_EQ("", log);
    EXPECT_EQ("(no log line)", LastLog()) << "a crash touches no window";
  }
}

}  // namespace
