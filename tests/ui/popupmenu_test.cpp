// The tray menu 5000 opened for real under Wine and driven by keys.
#include "ui/popupmenu.h"

#include <gtest/gtest.h>

#include "res/messages.h"
#include "res/resource.h"
#include "tests/support/menu_driver.h"

namespace {

class PopupMenuTest : public testing::Test {
 protected:
  HWND owner = NULL;

  void SetUp() override {
    app_instance = GetModuleHandleA(NULL);
    owner = CreateMenuOwner();
    ASSERT_TRUE(owner != NULL);
  }
  void TearDown() override { DestroyWindow(owner); }

  static bool Checked(HMENU menu, UINT command) {
    return GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED;
  }
};

TEST_F(PopupMenuTest, LoadsTheTrayMenuFromTheProgram) {
  PopupMenu menu;
  EXPECT_EQ(0, menu.owns_menu);
  EXPECT_TRUE(menu.menu == NULL);
  menu.Load(IDR_TRAY_MENU, (HMODULE)-1);
  EXPECT_EQ(1, menu.owns_menu);
  ASSERT_TRUE(IsMenu(menu.menu));
  const UINT commands[] = {IDM_MODE_BIOS,
                           IDM_MODE_SMART,
                           IDM_MANUAL_LEVEL0,
                           IDM_MANUAL_LEVEL0 + 1,
                           IDM_MANUAL_LEVEL0 + 2,
                           IDM_MANUAL_LEVEL0 + 3,
                           IDM_MANUAL_LEVEL0 + 4,
                           IDM_MANUAL_LEVEL0 + 5,
                           IDM_MANUAL_LEVEL0 + 6,
                           IDM_MANUAL_LEVEL7,
                           0,
                           IDM_AUTOSTART,
                           0,
                           IDM_SHOW_WINDOW,
                           IDM_EXIT};
  const int count = sizeof commands / sizeof commands[0];
  ASSERT_EQ(count, GetMenuItemCount(menu.menu));
  for (int i = 0; i < count; i++) EXPECT_EQ(commands[i], GetMenuItemID(menu.menu, i)) << i;
  EXPECT_FALSE(Checked(menu.menu, IDM_MODE_BIOS));
  EXPECT_FALSE(Checked(menu.menu, IDM_MODE_SMART));
}

TEST_F(PopupMenuTest, CheckItemSetsAndClearsTheMark) {
  PopupMenu menu;
  menu.Load(IDR_TRAY_MENU, GetModuleHandleA(NULL));
  ASSERT_TRUE(IsMenu(menu.menu));
  EXPECT_EQ((DWORD)MF_UNCHECKED, menu.CheckItem(IDM_MODE_SMART, 1));
  EXPECT_TRUE(Checked(menu.menu, IDM_MODE_SMART));
  EXPECT_FALSE(Checked(menu.menu, IDM_MODE_BIOS));
  EXPECT_EQ((DWORD)MF_CHECKED, menu.CheckItem(IDM_MODE_SMART, 0));
  EXPECT_FALSE(Checked(menu.menu, IDM_MODE_SMART));
  EXPECT_EQ((DWORD)-1, menu.CheckItem(4242, 1)) << "no such command";
}

TEST_F(PopupMenuTest, DestructionDestroysOnlyALoadedMenu) {
  HMENU loaded, foreign = CreatePopupMenu();
  {
    PopupMenu menu;
    menu.Load(IDR_TRAY_MENU, (HMODULE)-1);
    loaded = menu.menu;
    ASSERT_TRUE(IsMenu(loaded));
  }
  EXPECT_FALSE(IsMenu(loaded));
  {
    PopupMenu menu;
    menu.menu = foreign;
  }
  EXPECT_TRUE(IsMenu(foreign));
  DestroyMenu(foreign);
}

TEST_F(PopupMenuTest, DismissedMenuSendsNoCommandAndSurvives) {
  // Without TPM_RETURNCMD the result only says that the menu was tracked.
  struct {
    UINT flags;
    bool result;
  } cases[] = {{0, true}, {POPUP_RETURN_COMMAND, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.flags);
    PopupMenu menu;
    menu.Load(IDR_TRAY_MENU, (HMODULE)-1);
    menu.CheckItem(IDM_MODE_BIOS, 1);
    POINT at = {100, 100};
    MenuRun run = DriveMenu(owner, kDismiss, [&] { return menu.Show(owner, &at, k.flags); });
    ASSERT_FALSE(run.watchdog) << "the menu did not close by itself";
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(menu.menu, run.shown) << "the loaded menu itself is shown";
    EXPECT_TRUE(run.checked[0]);
    EXPECT_FALSE(run.checked[1]);
    EXPECT_EQ(k.result, run.result != 0);
    EXPECT_TRUE(run.commands.empty());
    EXPECT_EQ(1, run.nulls);
    // Taken out of the host menu before the host went.
    ASSERT_TRUE(IsMenu(menu.menu));
    EXPECT_EQ(15, GetMenuItemCount(menu.menu));
    EXPECT_TRUE(Checked(menu.menu, IDM_MODE_BIOS));
  }
}

TEST_F(PopupMenuTest, ChosenItemArrivesAsCommandOrAsResult) {
  struct {
    UINT flags;
    int result;
    size_t commands;
  } cases[] = {{0, 1, 1}, {POPUP_RETURN_COMMAND, IDM_MODE_BIOS, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.flags);
    PopupMenu menu;
    menu.Load(IDR_TRAY_MENU, (HMODULE)-1);
    POINT at = {100, 100};
    MenuRun run = DriveMenu(owner, kChooseFirst, [&] { return menu.Show(owner, &at, k.flags); });
    ASSERT_FALSE(run.watchdog) << "the menu did not take the keys";
    EXPECT_EQ(k.result, run.result);
    ASSERT_EQ(k.commands, run.commands.size());
    if (k.commands) {
      EXPECT_EQ((WPARAM)IDM_MODE_BIOS, run.commands[0]);
    }
    EXPECT_EQ(1, run.nulls);
  }
}

TEST_F(PopupMenuTest, FlagsPlaceTheMenuAtThePoint) {
  // Bit 3 aligns the right edge; other bits, such as TPM_CENTERALIGN's,
  // are not passed on.
  struct {
    UINT flags;
    bool right;
  } cases[] = {{0, false}, {POPUP_RIGHT_ALIGN, true}, {TPM_CENTERALIGN, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.flags);
    PopupMenu menu;
    menu.Load(IDR_TRAY_MENU, (HMODULE)-1);
    POINT at = {400, 300};
    MenuRun run = DriveMenu(owner, kDismiss, [&] { return menu.Show(owner, &at, k.flags); });
    ASSERT_TRUE(run.opened);
    ASSERT_FALSE(run.watchdog);
    EXPECT_EQ(300, run.rect.top);
    EXPECT_EQ(400, k.right ? run.rect.right : run.rect.left);
  }
}

TEST_F(PopupMenuTest, WithoutAPointTheMenuOpensAtTheCursor) {
  ASSERT_TRUE(SetCursorPos(250, 180));
  POINT cursor;
  GetCursorPos(&cursor);
  if (cursor.x != 250 || cursor.y != 180) GTEST_SKIP() << "this display does not move the cursor";
  PopupMenu menu;
  menu.Load(IDR_TRAY_MENU, (HMODULE)-1);
  MenuRun run = DriveMenu(owner, kDismiss, [&] { return menu.Show(owner, NULL, 0); });
  ASSERT_TRUE(run.opened);
  ASSERT_FALSE(run.watchdog);
  EXPECT_EQ(250, run.rect.left);
  EXPECT_EQ(180, run.rect.top);
}

TEST_F(PopupMenuTest, MenuThatDidNotLoadShowsNothing) {
  PopupMenu menu;
  menu.Load(4242, (HMODULE)-1);
  EXPECT_TRUE(menu.menu == NULL);
  POINT at = {100, 100};
  MenuRun run = DriveMenu(owner, kDismiss, [&] { return menu.Show(owner, &at, 0); });
  EXPECT_FALSE(run.opened);
  EXPECT_EQ(0, run.result);
  EXPECT_TRUE(run.commands.empty());
}

}  // namespace
