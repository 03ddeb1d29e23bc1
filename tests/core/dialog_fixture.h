// A MainDialog on the real dialog 9000, with the scripted EC behind it, in a
// scratch folder of its own, its EC thread started.
#ifndef QUORVEL_TESTS_CORE_DIALOG_FIXTURE_H
#define QUORVEL_TESTS_CORE_DIALOG_FIXTURE_H

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/maindialog.h"
#include "res/resource.h"
#include "tests/ec/fake_ports.h"
#include "tests/support/dialogwindow.h"
#include "tests/support/logread.h"
#include "tests/support/scratch.h"

class DialogTest : public testing::Test {
 protected:
  FakePorts ec;
  ScratchDir scratch{"core"};
  MainDialog dialog;

  void SetUp() override {
    dialog.window = CreateRealDialog();  // the dialog destroys it
    ASSERT_TRUE(dialog.window != NULL);
    ASSERT_TRUE(dialog.StartEcThread());
    dialog.settings.active = 1;
    TakeReads();
  }

  // The log view with every line asked for so far.
  std::string Text(int control) {
    if (control == IDC_LOG) dialog.ShowQueuedLog();
    return ControlText(dialog.window, control);
  }

  // Lets the EC thread run what was asked and hands its answers to the
  // dialog, as the window's procedure would; WMU_READ stays for TakeReads.
  void Finish() {
    DWORD start = GetTickCount();
    for (;;) {
      MSG m;
      while (PeekMessageA(&m, dialog.window, WMU_READ_DONE, WMU_READ_DONE, PM_REMOVE) ||
             PeekMessageA(&m, dialog.window, WMU_FAN_DONE, WMU_FAN_DONE, PM_REMOVE))
        dialog.HandleMessage(dialog.window, m.message, m.wParam, m.lParam);
      if (!dialog.EcBusy() && dialog.worker.Idle()) return;
      if (GetTickCount() - start > 5000) {
        ADD_FAILURE() << "the EC thread did not answer";
        return;
      }
      MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_POSTMESSAGE);
    }
  }

  // A whole fan command: asked, run by the EC thread, finished; its result.
  int Command(const char* text, int level, int final_command) {
    dialog.CommandFan(text, level, final_command);
    Finish();
    return dialog.fan_result;
  }

  // Removes and counts the WMU_READ messages waiting for the window.
  int TakeReads() { return TakeMessages(dialog.window, WMU_READ); }

  // The log view's lines without their timestamps; an empty line stays "".
  std::vector<std::string> LogTexts() { return LoggedTexts(Text(IDC_LOG)); }

  std::string LastLog() {
    std::vector<std::string> lines = LogTexts();
    return lines.empty() ? "(no log line)" : lines.back();
  }
};

#endif
