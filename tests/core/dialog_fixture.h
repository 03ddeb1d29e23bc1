// A MainDialog on the real dialog 9000, with the scripted EC behind it.
#ifndef QUORVEL_TESTS_CORE_DIALOG_FIXTURE_H
#define QUORVEL_TESTS_CORE_DIALOG_FIXTURE_H

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/maindialog.h"
#include "res/resource.h"
#include "tests/ec/fake_ports.h"

class DialogTest : public testing::Test {
 protected:
  FakePorts ec;
  MainDialog dialog;

  static INT_PTR CALLBACK Proc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
  }

  static void SetUpTestSuite() {
    // The log file goes to a folder of this run, not beside the sources.
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    snprintf(dir + strlen(dir), sizeof dir - strlen(dir), "quorvel-core-%lu",
             (unsigned long)GetCurrentProcessId());
    CreateDirectoryA(dir, NULL);
    SetCurrentDirectoryA(dir);
  }

  void SetUp() override {
    dialog.window =
        CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_MAIN), NULL, Proc, 0);
    ASSERT_TRUE(dialog.window != NULL);
    dialog.active = 1;
    TakeReads();
  }

  std::string Text(int control) {
    static char buffer[8192];
    buffer[0] = '\0';
    GetDlgItemTextA(dialog.window, control, buffer, sizeof buffer);
    return buffer;
  }

  // Removes and counts the WMU_READ messages waiting for the window.
  int TakeReads() {
    MSG m;
    int n = 0;
    while (PeekMessageA(&m, dialog.window, WMU_READ, WMU_READ, PM_REMOVE)) n++;
    return n;
  }

  // The log view's lines without their timestamps; an empty line stays "".
  std::vector<std::string> LogTexts() {
    std::vector<std::string> lines;
    std::string view = Text(IDC_LOG);
    size_t start = 0, end;
    while ((end = view.find("\r\n", start)) != std::string::npos) {
      std::string line = view.substr(start, end - start);
      size_t cut = line.find("] ");
      lines.push_back(
          line.empty() || line[0] != '[' || cut == std::string::npos ? line : line.substr(cut + 2));
      start = end + 2;
    }
    return lines;
  }

  std::string LastLog() {
    std::vector<std::string> lines = LogTexts();
    return lines.empty() ? "(no log line)" : lines.back();
  }
};

#endif
