// The tray icon against the notification area that Wine's shell provides.
#include <gtest/gtest.h>

#include "res/messages.h"
#include "res/resource.h"
#include "tests/support/shell_recorder.h"
#include "ui/trayicon.h"

namespace {

using shell_recorder::calls;

// Asks the shell itself whether it knows the icon: a change of an icon it
// does not know is refused.
bool ShellKnows(HWND window) {
  NOTIFYICONDATAA data = {};
  data.cbSize = 88;
  data.hWnd = window;
  data.uID = TRAY_ICON_ID;
  data.uFlags = NIF_TIP;
  lstrcpynA(data.szTip, "probe", 63);
  return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

TEST(RealShell, IconComesBackAfterTheShellDroppedItAndGoesAtTheEnd) {
  app_instance = GetModuleHandleA(NULL);
  HWND window =
      CreateWindowA("STATIC", "tray owner", WS_POPUP, 0, 0, 10, 10, NULL, NULL, app_instance, NULL);
  ASSERT_TRUE(window != NULL);
  if (!FindWindowA("Shell_TrayWnd", NULL)) {
    DestroyWindow(window);
    GTEST_SKIP() << "this Wine session has no notification area (no Shell_TrayWnd)";
  }
  shell_recorder::Reset();
  shell_recorder::pass_on = true;
  shell_notify_icon = shell_recorder::Record;
  {
    TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ((DWORD)NIM_ADD, calls[0].message);
    EXPECT_TRUE(calls[0].result) << "the shell refused the icon";
    EXPECT_NE(0, tray.added);
    EXPECT_TRUE(ShellKnows(window));
    EXPECT_NE(0, tray.SetTip("58℃ 智能"));
    EXPECT_NE(0, tray.SetIcon(IDI_TRAY_LEVEL1));
    // The drawn picture with the temperature, as the shell takes it.
    calls.clear();
    EXPECT_NE(0, tray.SetIcon(IDI_TRAY_LEVEL1, 57));
    ASSERT_EQ(1u, calls.size());
    EXPECT_TRUE(calls[0].result) << "the shell refused the drawn picture";
    EXPECT_EQ(DrawnTrayPixels(IDI_TRAY_LEVEL1, 57), calls[0].pixels);

    // As after an Explorer restart: the shell forgets the icon.
    NOTIFYICONDATAA data = {};
    data.cbSize = 88;
    data.hWnd = window;
    data.uID = TRAY_ICON_ID;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    ASSERT_FALSE(ShellKnows(window));
    EXPECT_EQ(0, tray.SetIcon(IDI_TRAY_LEVEL2));
    EXPECT_NE(0, tray.added);
    EXPECT_TRUE(ShellKnows(window)) << "not added again";
    calls.clear();
  }
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ((DWORD)NIM_DELETE, calls[0].message);
  EXPECT_TRUE(calls[0].result) << "the shell did not take the icon away";
  EXPECT_FALSE(ShellKnows(window));
  shell_notify_icon = Shell_NotifyIconA;
  shell_recorder::Reset();
  DestroyWindow(window);
}

}  // namespace
