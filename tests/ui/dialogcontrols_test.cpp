// Controls found once per dialog: the same handles GetDlgItem gives, for
// every control and past the table's room, and none kept for a missing one.
#include "ui/dialogcontrols.h"

#include <gtest/gtest.h>

#include <vector>

#include "res/resource.h"
#include "tests/support/dialogwindow.h"

namespace {

BOOL CALLBACK CollectId(HWND child, LPARAM ids) {
  int id = GetDlgCtrlID(child);
  // A static's -1 names no control of its own.
  if (id != -1 && id != 0xFFFF) reinterpret_cast<std::vector<int>*>(ids)->push_back(id);
  return TRUE;
}

std::vector<int> ControlIds(HWND dialog) {
  std::vector<int> ids;
  EnumChildWindows(dialog, CollectId, reinterpret_cast<LPARAM>(&ids));
  return ids;
}

TEST(DialogControlsTest, FindsWhatGetDlgItemFindsForEveryControlOfEitherDialog) {
  RealDialog first, second;
  ASSERT_TRUE(first.window != NULL && second.window != NULL);
  // More controls than the table has room for.
  for (int i = 0; i < 20; i++)
    ASSERT_TRUE(CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 1, 1, first.window,
                              (HMENU)(INT_PTR)(7000 + i), NULL, NULL));
  std::vector<int> ids = ControlIds(first.window);
  ASSERT_GT(ids.size(), 30u);
  DialogControls controls;
  for (int round = 0; round < 2; round++) {
    for (int id : ids) {
      EXPECT_EQ(GetDlgItem(first.window, id), controls.Find(first.window, id)) << id;
      EXPECT_EQ(GetDlgItem(second.window, id), controls.Find(second.window, id)) << id;
    }
    for (int id : ids) EXPECT_EQ(GetDlgItem(first.window, id), controls.Find(first.window, id));
  }
  EXPECT_NE(controls.Find(first.window, IDC_STATUS), controls.Find(second.window, IDC_STATUS));
}

TEST(DialogControlsTest, AControlMissingOnceIsFoundOnceItExists) {
  RealDialog dialog;
  ASSERT_TRUE(dialog.window != NULL);
  DialogControls controls;
  EXPECT_EQ(NULL, controls.Find(dialog.window, 4242));
  EXPECT_EQ(NULL, controls.Find(NULL, IDC_STATUS));
  HWND made = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 1, 1, dialog.window,
                            (HMENU)(INT_PTR)4242, NULL, NULL);
  ASSERT_TRUE(made != NULL);
  EXPECT_EQ(made, controls.Find(dialog.window, 4242));
  EXPECT_EQ(GetDlgItem(dialog.window, IDC_STATUS), controls.Find(dialog.window, IDC_STATUS));
}

}  // namespace
