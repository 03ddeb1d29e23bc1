// The main window's tray menu: opened by a right click on the icon, with
// the mode of the radio buttons (and in manual mode the level of its field)
// and autostart checked, loaded afresh at every opening; a level chosen
// from it acts as the window's own manual controls.
#include <gtest/gtest.h>

#include <string>

#include "core/autostart.h"
#include "core/maindialog.h"
#include "res/resource.h"
#include "tests/support/dialogwindow.h"
#include "tests/support/menu_driver.h"

namespace {

// The driver's, then the program's own procedure, so that the level field's
// changes reach the dialog as they do in the program.
INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (MenuOwnerObserve(window, message, wparam, lparam)) return TRUE;
  return MainDialog::DialogProc(window, message, wparam, lparam);
}

class TrayMenu : public testing::Test {
 protected:
  MainDialog dialog;

  void SetUp() override {
    app_instance = GetModuleHandleA(NULL);
    dialog.window = CreateRealDialog(Proc);  // the dialog destroys it
    ASSERT_TRUE(dialog.window != NULL);
    SetWindowLongA(dialog.window, GWL_USERDATA, (LONG)(LONG_PTR)&dialog);
  }

  // The level field's text, its reading taken away.
  void SetLevelText(const char* text) {
    SetWindowTextA(GetDlgItem(dialog.window, IDC_MANUAL_LEVEL), text);
    TakeMessages(dialog.window, WMU_READ);
  }
  MenuRun Open() {
    return DriveMenu(dialog.window, kDismiss, [&] {
      return (int)dialog.HandleMessage(dialog.window, WMU_TRAY, TRAY_ICON_ID, WM_RBUTTONDOWN);
    });
  }
};

TEST_F(TrayMenu, ChecksTheModeOfTheRadioButtonsAtEachOpening) {
  // In this order, so that a mark of one opening would show in the next.
  struct {
    int mode;
    const char* typed;  // the manual level's field
    bool bios, smart;
    int levels;  // bit n: level n checked
  } cases[] = {
      {ModeBios, "3", true, false, 0},         {ModeManual, "", false, false, 0},
      {ModeManual, "3", false, false, 1 << 3}, {ModeSmart, "3", false, true, 0},
      {ModeManual, "0", false, false, 1 << 0}, {ModeManual, "7", false, false, 1 << 7},
      {ModeManual, "8", false, false, 0},      {ModeManual, "x", false, false, 0},
      {ModeNone, "5", false, false, 0},        {ModeBios, "5", true, false, 0},
      {ModeSmart, "", false, true, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << " " << k.typed);
    SetLevelText(k.typed);
    dialog.ModeToRadios(k.mode);
    MenuRun run = Open();
    ASSERT_FALSE(run.watchdog) << "the menu did not close by itself";
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(1, run.result) << "handled";
    EXPECT_EQ(k.bios, run.checked[0]);
    EXPECT_EQ(k.smart, run.checked[1]);
    EXPECT_EQ(k.levels, run.levels_checked);
    EXPECT_FALSE(run.checked[2]) << "autostart is off";
    EXPECT_TRUE(run.commands.empty());
    EXPECT_FALSE(IsMenu(run.shown)) << "the menu outlived the click";
  }
}

// A level from the menu: manual mode and that level in the field, and one
// reading at once, as a click on the radio button and typing would give;
// the mode items still only set the buttons.
TEST_F(TrayMenu, LevelItemSetsManualModeWithThatLevelAndReadsOnce) {
  struct {
    int mode_before;
    const char* typed_before;
    UINT command;
    int mode_after;
    const char* typed_after;
    int reads;
  } cases[] = {
      {ModeBios, "", IDM_MANUAL_LEVEL0 + 3, ModeManual, "3", 1},
      {ModeSmart, "3", IDM_MANUAL_LEVEL0 + 3, ModeManual, "3", 1},  // the same text
      {ModeManual, "3", IDM_MANUAL_LEVEL7, ModeManual, "7", 1},
      {ModeManual, "7", IDM_MANUAL_LEVEL7, ModeManual, "7", 1},
      {ModeNone, "12", IDM_MANUAL_LEVEL0, ModeManual, "0", 1},
      {ModeManual, "0", IDM_MODE_SMART, ModeSmart, "0", 0},
      {ModeManual, "0", IDM_MODE_BIOS, ModeBios, "0", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "command " << k.command << " from " << k.mode_before);
    SetLevelText(k.typed_before);
    dialog.ModeToRadios(k.mode_before);
    EXPECT_EQ(0, (int)dialog.HandleMessage(dialog.window, WM_COMMAND, k.command, 0));
    EXPECT_EQ(k.mode_after, dialog.ModeFromRadios());
    EXPECT_EQ(k.typed_after, ControlText(dialog.window, IDC_MANUAL_LEVEL));
    EXPECT_EQ(k.reads, TakeMessages(dialog.window, WMU_READ));
    EXPECT_EQ(0, dialog.command_count) << "the reading decides, not the menu";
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
