// The tray icon through a recorded shell: what each call carries, the
// re-add when the shell forgot the icon, and no icon handle left behind.
#include "ui/trayicon.h"

#include <gtest/gtest.h>

#include <string>

#include "res/messages.h"
#include "res/resource.h"
#include "tests/support/gdicount.h"
#include "tests/support/shell_recorder.h"

namespace {

using shell_recorder::calls;

const UINT kAddFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

class TrayIconTest : public testing::Test {
 protected:
  HWND window = NULL;

  void SetUp() override {
    app_instance = GetModuleHandleA(NULL);
    shell_recorder::Reset();
    shell_notify_icon = shell_recorder::Record;
    window = CreateWindowA("STATIC", "tray owner", WS_POPUP, 0, 0, 10, 10, NULL, NULL, app_instance,
                           NULL);
    ASSERT_TRUE(window != NULL);
  }

  void TearDown() override {
    shell_notify_icon = Shell_NotifyIconA;
    shell_recorder::Reset();
    DestroyWindow(window);
  }

  // Every picture handed to the shell so far must be gone again; then the
  // record starts afresh (handle values may be reused later).
  void ExpectPicturesFreedAndClear() {
    for (const ShellCall& c : calls) {
      if (c.icon) {
        EXPECT_FALSE(IconAlive(c.icon)) << "icon handed with message " << c.message;
      }
    }
    calls.clear();
  }

  void ExpectAdd(const ShellCall& c, const std::string& tip, int picture) {
    EXPECT_EQ((DWORD)NIM_ADD, c.message);
    EXPECT_EQ(488u, c.size);
    EXPECT_EQ(window, c.window);
    EXPECT_EQ(10u, c.id);
    EXPECT_EQ((UINT)WMU_TRAY, c.callback);
    EXPECT_EQ(tip, c.tip);
    EXPECT_FALSE(c.pixels.empty()) << "no live picture";
    EXPECT_EQ(DrawnTrayPixels(picture), c.pixels) << "not the picture of icon " << picture;
  }

  void ExpectChange(const ShellCall& c, DWORD message, UINT flags) {
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(88u, c.size);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(window, c.window);
    EXPECT_EQ(10u, c.id);
  }
};

TEST_F(TrayIconTest, CreationAddsPictureTenWithTipAndCallback) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  ASSERT_EQ(1u, calls.size());
  ExpectAdd(calls[0], "Thinkpad Quorvel", IDI_TRAY_BIOS);
  EXPECT_EQ(kAddFlags, calls[0].flags);
  EXPECT_NE(0, tray.added);
  EXPECT_EQ(window, tray.window);
  EXPECT_EQ(10u, tray.icon_id);
  EXPECT_EQ(10, tray.icon_resource);
  EXPECT_STREQ("Thinkpad Quorvel", tray.tip);
  EXPECT_EQ(0, tray.readding);
  ExpectPicturesFreedAndClear();
}

TEST_F(TrayIconTest, EmptyTipAtCreationIsNotSent) {
  const char* tips[] = {NULL, ""};
  for (const char* tip : tips) {
    SCOPED_TRACE(tip ? "empty tip" : "no tip");
    calls.clear();  // the delete of the round before
    TrayIcon tray(window, TRAY_ICON_ID, tip);
    ASSERT_EQ(1u, calls.size());
    ExpectAdd(calls[0], "", IDI_TRAY_BIOS);
    EXPECT_EQ((UINT)(NIF_MESSAGE | NIF_ICON), calls[0].flags);
    EXPECT_STREQ("", tray.tip);
    ExpectPicturesFreedAndClear();
  }
}

TEST_F(TrayIconTest, RefusedAddIsTriedExactlyOnceMore) {
  struct {
    int refusals;
    bool added;
  } cases[] = {{1, true}, {2, false}, {3, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.refusals);
    calls.clear();
    shell_recorder::refuse[NIM_ADD] = k.refusals;
    TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
    EXPECT_EQ(k.added, tray.added != 0);
    ASSERT_EQ(2u, calls.size());
    for (const ShellCall& c : calls) {
      ExpectAdd(c, "Thinkpad Quorvel", IDI_TRAY_BIOS);
      EXPECT_EQ(kAddFlags, c.flags);
    }
    ExpectPicturesFreedAndClear();
    shell_recorder::refuse[NIM_ADD] = 0;
  }
}

TEST_F(TrayIconTest, DestructionDeletesTheIcon) {
  {
    TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
    calls.clear();
  }
  ASSERT_EQ(1u, calls.size());
  ExpectChange(calls[0], NIM_DELETE, 0);
  EXPECT_TRUE(calls[0].icon == NULL);
}

TEST_F(TrayIconTest, RemoveClearsOrKeepsTheFields) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  tray.Remove(1);
  EXPECT_EQ(window, tray.window);
  EXPECT_EQ(10u, tray.icon_id);
  EXPECT_EQ(10, tray.icon_resource);
  EXPECT_STREQ("Thinkpad Quorvel", tray.tip);
  tray.Remove(0);
  ASSERT_EQ(3u, calls.size());
  ExpectChange(calls[1], NIM_DELETE, 0);
  ExpectChange(calls[2], NIM_DELETE, 0);
  EXPECT_TRUE(tray.window == NULL);
  EXPECT_EQ(0u, tray.icon_id);
  EXPECT_EQ(0, tray.icon_resource);
  EXPECT_STREQ("", tray.tip);
  EXPECT_NE(0, tray.added) << "the result of the last add stays";
}

TEST_F(TrayIconTest, UnchangedTipSendsNothing) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  calls.clear();
  EXPECT_EQ(0, tray.SetTip("Thinkpad Quorvel"));
  EXPECT_TRUE(calls.empty());
  EXPECT_NE(0, tray.SetTip("58℃ 智能"));
  EXPECT_EQ(1u, calls.size());
  EXPECT_EQ(0, tray.SetTip("58℃ 智能"));
  EXPECT_EQ(1u, calls.size());
}

TEST_F(TrayIconTest, ShellGetsAtMost62CharactersOfTheTip) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  calls.clear();
  const std::string seventy(70, 'x');
  EXPECT_NE(0, tray.SetTip(seventy.c_str()));
  EXPECT_EQ(seventy, tray.tip);
  ASSERT_EQ(1u, calls.size());
  ExpectChange(calls[0], NIM_MODIFY, NIF_TIP);
  EXPECT_EQ(seventy.substr(0, 62), calls[0].tip);
  EXPECT_TRUE(calls[0].icon == NULL);
}

TEST_F(TrayIconTest, OverlongTipIsCutTo255AndNotResent) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  calls.clear();
  const std::string overlong(400, 'y');
  EXPECT_NE(0, tray.SetTip(overlong.c_str()));
  EXPECT_EQ(overlong.substr(0, 255), tray.tip);
  EXPECT_EQ(0, tray.SetTip(overlong.c_str()));
  EXPECT_EQ(1u, calls.size());
}

TEST_F(TrayIconTest, SetIconSendsThePictureAlone) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  calls.clear();
  // The same number again is still sent: avoiding repeats is the caller's.
  const int numbers[] = {IDI_TRAY_LEVEL1, IDI_TRAY_LEVEL1, IDI_TRAY_LEVEL3};
  for (int number : numbers) {
    SCOPED_TRACE(number);
    EXPECT_NE(0, tray.SetIcon(number));
    EXPECT_EQ(number, tray.icon_resource);
    ASSERT_EQ(1u, calls.size());
    ExpectChange(calls[0], NIM_MODIFY, NIF_ICON);
    EXPECT_EQ(DrawnTrayPixels(number), calls[0].pixels);
    EXPECT_FALSE(calls[0].pixels.empty());
    ExpectPicturesFreedAndClear();
  }
}

TEST_F(TrayIconTest, TemperatureIsDrawnIntoThePictureAndKeptForAReAdd) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  calls.clear();
  // A temperature not shown gives the plain picture, as a number alone does.
  struct {
    int number, temperature, kept;
  } cases[] = {{IDI_TRAY_LEVEL1, 52, 52},  {IDI_TRAY_BIOS, 47, 47}, {IDI_TRAY_LEVEL3, 104, 104},
               {IDI_TRAY_LEVEL3, 1000, 0}, {IDI_TRAY_LEVEL2, 0, 0}, {IDI_TRAY_LEVEL0, -1, 0},
               {IDI_TRAY_LEVEL0, 9, 9},    {IDI_TRAY_LEVEL0, 0, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.number << " at " << k.temperature);
    EXPECT_NE(0, tray.SetIcon(k.number, k.temperature));
    EXPECT_EQ(k.number, tray.icon_resource);
    EXPECT_EQ(k.kept, tray.temperature);
    std::vector<BYTE> wanted = DrawnTrayPixels(k.number, k.kept);
    ASSERT_EQ(1u, calls.size());
    ExpectChange(calls[0], NIM_MODIFY, NIF_ICON);
    EXPECT_EQ(wanted, calls[0].pixels);
    // The shell forgot the icon: it comes back with the same picture.
    tray.ReAdd();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ((DWORD)NIM_ADD, calls[2].message);
    EXPECT_EQ(wanted, calls[2].pixels);
    ExpectPicturesFreedAndClear();
  }
  EXPECT_NE(DrawnTrayPixels(IDI_TRAY_LEVEL1, 52), DrawnTrayPixels(IDI_TRAY_LEVEL1, 53));
  tray.SetIcon(IDI_TRAY_LEVEL1, 52);
  tray.Remove(0);
  EXPECT_EQ(0, tray.temperature);
}

int shell_changes;
BOOL WINAPI CountShell(DWORD message, PNOTIFYICONDATAA data) {
  if (message == NIM_MODIFY && data->hIcon) shell_changes++;
  return TRUE;
}

// Each redraw makes two bitmaps and an icon and lets each go once: counted
// in the program's own imports, exactly, over many redraws.
TEST_F(TrayIconTest, RedrawsLeaveNoBitmapOrIconBehind) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  shell_notify_icon = CountShell;
  shell_changes = 0;
  const long kRedraws = 3000;
  {
    GdiCount count;
    ASSERT_TRUE(count.hooked);
    for (long i = 0; i < kRedraws; i++) tray.SetIcon(IDI_TRAY_LEVEL2, 40 + i % 60);
    EXPECT_EQ(kRedraws, GdiCount::icons_made);
    EXPECT_EQ(kRedraws, GdiCount::icons_freed);
    EXPECT_EQ(2 * kRedraws, GdiCount::bitmaps_made);
    EXPECT_EQ(2 * kRedraws, GdiCount::bitmaps_freed);
    EXPECT_EQ(0, GdiCount::failed_frees);
  }
  EXPECT_EQ(kRedraws, shell_changes);
}

TEST_F(TrayIconTest, MissingPictureStillSendsTheChange) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  calls.clear();
  EXPECT_NE(0, tray.SetIcon(4242));
  ASSERT_EQ(1u, calls.size());
  ExpectChange(calls[0], NIM_MODIFY, NIF_ICON);
  EXPECT_TRUE(calls[0].icon == NULL);
}

TEST_F(TrayIconTest, RefusedIconChangeAddsTheIconAgainWithTheNewPicture) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  calls.clear();
  shell_recorder::refuse[NIM_MODIFY] = 1;
  EXPECT_EQ(0, tray.SetIcon(IDI_TRAY_LEVEL2));
  ASSERT_EQ(3u, calls.size());
  ExpectChange(calls[0], NIM_MODIFY, NIF_ICON);
  ExpectChange(calls[1], NIM_DELETE, 0);
  ExpectAdd(calls[2], "Thinkpad Quorvel", IDI_TRAY_LEVEL2);
  EXPECT_EQ(kAddFlags, calls[2].flags);
  EXPECT_EQ(IDI_TRAY_LEVEL2, tray.icon_resource);
  EXPECT_NE(0, tray.added);
  ExpectPicturesFreedAndClear();
}

TEST_F(TrayIconTest, RefusedTipChangeAddsTheIconAgainWithTheNewTip) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  EXPECT_NE(0, tray.SetIcon(IDI_TRAY_LEVEL1));
  calls.clear();
  shell_recorder::refuse[NIM_MODIFY] = 1;
  const std::string seventy(70, 'z');
  EXPECT_EQ(0, tray.SetTip(seventy.c_str()));
  ASSERT_EQ(3u, calls.size());
  ExpectChange(calls[0], NIM_MODIFY, NIF_TIP);
  ExpectChange(calls[1], NIM_DELETE, 0);
  ExpectAdd(calls[2], seventy.substr(0, 62), IDI_TRAY_LEVEL1);
  EXPECT_EQ(seventy, tray.tip);
  EXPECT_EQ(0, tray.readding);
  ExpectPicturesFreedAndClear();
}

TEST_F(TrayIconTest, TipChangeDuringATipReAddDoesNotReAddAgain) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  calls.clear();
  shell_recorder::refuse[NIM_MODIFY] = 2;
  int readding_seen = -1, inner_result = -1;
  // A tip change that reaches the icon while its re-add is under way.
  shell_recorder::during_call = [&](const ShellCall& c) {
    if (c.message != NIM_DELETE || readding_seen != -1) return;
    readding_seen = tray.readding;
    inner_result = tray.SetTip("inner");
  };
  EXPECT_EQ(0, tray.SetTip("outer"));
  EXPECT_EQ(1, readding_seen);
  EXPECT_EQ(0, inner_result);
  EXPECT_EQ(0, tray.readding);
  ASSERT_EQ(4u, calls.size());
  ExpectChange(calls[0], NIM_MODIFY, NIF_TIP);
  EXPECT_EQ("outer", calls[0].tip);
  ExpectChange(calls[1], NIM_DELETE, 0);
  ExpectChange(calls[2], NIM_MODIFY, NIF_TIP);
  EXPECT_EQ("inner", calls[2].tip);
  ExpectAdd(calls[3], "inner", IDI_TRAY_BIOS);
  ExpectPicturesFreedAndClear();
}

// A balloon: NIM_MODIFY with the version 5.0 size its fields need, the
// texts cut whole, the icon kind and the time; no tip, no picture.
TEST_F(TrayIconTest, BalloonCarriesItsTextsInTheVersion5Structure) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  ASSERT_EQ(1, tray.balloons_supported);  // Wine's shell is 6.0
  calls.clear();
  EXPECT_NE(0, tray.ShowBalloon("风扇命令失败", "智能: 设置风扇控制到 0x03", NIIF_ERROR));
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ((DWORD)NIM_MODIFY, calls[0].message);
  EXPECT_EQ(488u, calls[0].size);
  EXPECT_EQ((UINT)NIF_INFO, calls[0].flags);
  EXPECT_EQ(window, calls[0].window);
  EXPECT_EQ(10u, calls[0].id);
  EXPECT_EQ("风扇命令失败", calls[0].info_title);
  EXPECT_EQ("智能: 设置风扇控制到 0x03", calls[0].info);
  EXPECT_EQ((DWORD)NIIF_ERROR, calls[0].info_flags);
  EXPECT_EQ(10000u, calls[0].timeout);
  EXPECT_EQ("", calls[0].tip);
  EXPECT_EQ(NULL, calls[0].icon);

  // 255 and 63 bytes at most, never half a character: 127 and 31 of them.
  std::string wide;
  for (int i = 0; i < 200; ++i) wide += "温";
  calls.clear();
  tray.ShowBalloon(wide.c_str(), wide.c_str(), NIIF_INFO);
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(wide.substr(0, 254), calls[0].info);
  EXPECT_EQ(wide.substr(0, 62), calls[0].info_title);

  // Without balloons in the shell, nothing is sent.
  tray.balloons_supported = 0;
  calls.clear();
  EXPECT_EQ(0, tray.ShowBalloon("t", "x", NIIF_INFO));
  EXPECT_TRUE(calls.empty());
}

TEST_F(TrayIconTest, RefusedBalloonAddsTheIconAgainAndShowsOnceMore) {
  TrayIcon tray(window, TRAY_ICON_ID, "Thinkpad Quorvel");
  calls.clear();
  shell_recorder::refuse[NIM_MODIFY] = 1;
  EXPECT_NE(0, tray.ShowBalloon("t", "x", NIIF_WARNING));
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ((DWORD)NIM_MODIFY, calls[0].message);
  ExpectChange(calls[1], NIM_DELETE, 0);
  ExpectAdd(calls[2], "Thinkpad Quorvel", IDI_TRAY_BIOS);
  EXPECT_EQ((DWORD)NIM_MODIFY, calls[3].message);
  EXPECT_EQ("x", calls[3].info);
  ExpectPicturesFreedAndClear();
}

}  // namespace
