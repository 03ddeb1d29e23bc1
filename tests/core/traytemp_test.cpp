// The tray refresh with the temperature in the picture: redrawn exactly when
// the shown picture or value changes, never at a tick that changes neither;
// with TrayTemp=0 the plain pictures of before, exactly as often as before.
#include <gtest/gtest.h>

#include <string>

#include "core/maindialog.h"
#include "res/resource.h"
#include "tests/support/dialogwindow.h"
#include "tests/support/shell_recorder.h"
#include "ui/trayicon.h"

namespace {

using shell_recorder::calls;

struct Step {
  int mode, max_temp;
  int icon, drawn;  // the picture the shell has after the tick; drawn 0: plain
  bool redraw;      // this tick sent it
};

// One tick of the 500 ms refresh per step; the redraws counted are the
// shell's icon changes.
void RunTicks(int tray_temp, const Step* steps, int count) {
  app_instance = GetModuleHandleA(NULL);
  shell_recorder::Reset();
  shell_notify_icon = shell_recorder::Record;
  {
    MainDialog d;
    d.window = CreateRealDialog();
    ASSERT_TRUE(d.window != NULL);
    d.settings.tray_temp = tray_temp;
    d.tray = new TrayIcon(d.window, TRAY_ICON_ID, "Thinkpad Quorvel");
    int redraws = 0, expected = 0;
    for (int i = 0; i < count; i++) {
      const Step& s = steps[i];
      SCOPED_TRACE(testing::Message() << "TrayTemp=" << tray_temp << " step " << i << ": mode "
                                      << s.mode << " at " << s.max_temp);
      calls.clear();
      d.ModeToRadios(s.mode);
      d.max_temp = s.max_temp;
      d.HandleMessage(d.window, WM_TIMER, TIMER_TITLE, 0);
      std::vector<const ShellCall*> changes;
      for (const ShellCall& c : calls)
        if (c.message == NIM_MODIFY && (c.flags & NIF_ICON)) changes.push_back(&c);
      redraws += (int)changes.size();
      expected += s.redraw;
      ASSERT_EQ(s.redraw ? 1u : 0u, changes.size());
      if (s.redraw) {
        EXPECT_EQ(DrawnTrayPixels(s.icon, s.drawn), changes[0]->pixels);
      }
      EXPECT_EQ(s.icon, d.shown_icon);
      EXPECT_EQ(s.icon, d.tray->icon_resource);
      EXPECT_EQ(s.drawn, d.tray->temperature);
    }
    EXPECT_EQ(expected, redraws);
  }
  shell_notify_icon = Shell_NotifyIconA;
  shell_recorder::Reset();
}

TEST(TrayTemperature, RedrawnOnlyWhenTheShownValueChanges) {
  const Step steps[] = {
      {ModeSmart, 0, IDI_TRAY_LEVEL0, 0, true},  // no reading yet: the plain picture
      {ModeSmart, 0, IDI_TRAY_LEVEL0, 0, false},
      {ModeSmart, 45, IDI_TRAY_LEVEL0, 45, true},
      {ModeSmart, 45, IDI_TRAY_LEVEL0, 45, false},
      {ModeSmart, 45, IDI_TRAY_LEVEL0, 45, false},
      {ModeSmart, 46, IDI_TRAY_LEVEL0, 46, true},
      {ModeSmart, 50, IDI_TRAY_LEVEL1, 50, true},
      {ModeManual, 50, IDI_TRAY_LEVEL1, 50, false},  // the mode alone changes nothing shown
      {ModeBios, 50, IDI_TRAY_BIOS, 50, true},
      {ModeBios, 50, IDI_TRAY_BIOS, 50, false},
      {ModeBios, 61, IDI_TRAY_BIOS, 61, true},
      {ModeSmart, 61, IDI_TRAY_LEVEL3, 61, true},
      {ModeSmart, 100, IDI_TRAY_LEVEL3, 100, true},
      {ModeSmart, 255, IDI_TRAY_LEVEL3, 255, true},
      {ModeSmart, 255, IDI_TRAY_LEVEL3, 255, false},
      {ModeSmart, 0, IDI_TRAY_LEVEL0, 0, true},  // every sensor absent
      {ModeNone, 0, IDI_TRAY_LEVEL0, 0, false},
  };
  RunTicks(1, steps, sizeof steps / sizeof steps[0]);
}

TEST(TrayTemperature, OffKeepsThePlainPicturesAndTheirChanges) {
  const Step steps[] = {
      {ModeSmart, 0, IDI_TRAY_LEVEL0, 0, true},   {ModeSmart, 45, IDI_TRAY_LEVEL0, 0, false},
      {ModeSmart, 46, IDI_TRAY_LEVEL0, 0, false}, {ModeSmart, 50, IDI_TRAY_LEVEL1, 0, true},
      {ModeBios, 50, IDI_TRAY_BIOS, 0, true},     {ModeBios, 61, IDI_TRAY_BIOS, 0, false},
      {ModeSmart, 61, IDI_TRAY_LEVEL3, 0, true},  {ModeSmart, 100, IDI_TRAY_LEVEL3, 0, false},
      {ModeSmart, 0, IDI_TRAY_LEVEL0, 0, true},
  };
  RunTicks(0, steps, sizeof steps / sizeof steps[0]);
}

}  // namespace
