// The main window's tray menu: opened by a right click on the icon, with
// the mode of the radio buttons and autostart checked, loaded afresh at
// every opening.
#include <gtest/gtest.h>

#include <string>

#include "core/autostart.h"
#include "core/maindialog.h"
#include "res/resource.h"
#include "tests/support/dialogwindow.h"
#include "tests/support/menu_driver.h"

namespace {

INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) return TRUE;
  return MenuOwnerObserve(window, message, wparam, lparam);
}

class TrayMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    app_instance = GetModuleHandleA(NULL);
    dialog.window = CreateRealDialog(Proc);
    ASSERT_TRUE(dialog.window != NULL);
  }
  void TearDown() override {
    DestroyWindow(dialog.window);
    dialog.window = NULL;
  }
  MenuRun Open() {
    return DriveMenu(dialog.window, kDismiss, [&] {
      return (int)dialog.HandleMessage(dialog.window, WMU_TRAY, TRAY_ICON_ID, WM_RBUTTONDOWN);
    });
  }
  MainDialog dialog;
};

TEST_F(TrayMenu, ChecksTheModeOfTheRadioButtonsAtEachOpening) {
  // In this order, so that a mark of one opening would show in the next.
  struct {
    int mode;
    bool bios, smart;
  } cases[] = {{ModeBios, true, false},  {ModeManual, false, false}, {ModeSmart, false, true},
               {ModeNone, false, false}, {ModeBios, true, false},    {ModeSmart, false, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mode);
    dialog.ModeToRadios(k.mode);
    MenuRun run = Open();
    ASSERT_FALSE(run.watchdog) << "the menu did not close by itself";
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(1, run.result) << "handled";
    EXPECT_EQ(k.bios, run.checked[0]);
    EXPECT_EQ(k.smart, run.checked[1]);
    EXPECT_FALSE(run.checked[2]) << "autostart is off";
    EXPECT_TRUE(run.commands.empty());
    EXPECT_FALSE(IsMenu(run.shown)) << "the menu outlived the click";
  }
}

int Xp() { return 0; }

// The autostart item shows the state found at each opening, and a click asks
// the other one and logs what came of it. The XP way, the Run key, as Wine
// keeps too little of a task (core/autostart.h).
TEST_F(TrayMenu, ChecksAutostartAndItsItemTurnsIt) {
  int (*saved)() = autostart_uses_task;
  autostart_uses_task = Xp;
  const std::string key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  struct {
    bool on_before;
    std::string logged;  // after the timestamp
  } const cases[] = {
      {false, "随 Windows 启动: 已开启: " + key + " 的 Quorvel = \""},
      {true, "随 Windows 启动: 已关闭: " + key + " 的 Quorvel 已删除"},
      {false, "随 Windows 启动: 已开启: " + key + " 的 Quorvel = \""},
      {true, "随 Windows 启动: 已关闭: " + key + " 的 Quorvel 已删除"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.logged);
    MenuRun run = Open();
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(k.on_before, run.checked[2]);
    int queued = dialog.log_queued;
    dialog.Command(IDM_AUTOSTART);
    ASSERT_EQ(queued + 1, dialog.log_queued);
    std::string line = dialog.log_queue[dialog.log_queued - 1];
    EXPECT_NE(std::string::npos, line.find("] " + k.logged)) << line;
    EXPECT_EQ(!k.on_before, AutostartIsOn() == 1);
    dialog.ShowQueuedLog();
  }
  autostart_uses_task = saved;
}

}  // namespace
