// One copy at a time: whether the name is ours, and how a second copy finds
// the first copy's window and hands it the request to show itself.
#include "safetynet/singleinstance.h"

#include <gtest/gtest.h>

#include "ec/seams.h"
#include "res/messages.h"
#include "tests/support/dialogwindow.h"

namespace {

TEST(SingleInstance, WhatTheMutexOutcomeSays) {
  const struct {
    const char* name;
    int created;
    DWORD error;
    int ours;
  } cases[] = {
      {"made now", 1, 0, 1},
      {"made by another copy", 1, ERROR_ALREADY_EXISTS, 0},
      {"made by another user's elevated copy", 0, ERROR_ACCESS_DENIED, 0},
      {"another kind of object of that name", 0, ERROR_INVALID_HANDLE, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ours, NameIsOurs(c.created, c.error)) << c.name;
}

// Held first: a copy that found the name held must not keep it alive once
// the holder is gone. Then free: ours from then on.
TEST(SingleInstance, HeldNameIsLeftAndAFreeOneKept) {
  const char name[] = "Global\\Quorvel.Instance";
  HANDLE other = CreateMutexA(NULL, FALSE, name);
  ASSERT_TRUE(other != NULL);
  ASSERT_NE((DWORD)ERROR_ALREADY_EXISTS, GetLastError());
  EXPECT_EQ(0, TakeSingleInstance());
  CloseHandle(other);
  HANDLE left = OpenMutexA(SYNCHRONIZE, FALSE, name);
  EXPECT_EQ(NULL, left) << "the name outlived its holder";
  if (left) CloseHandle(left);

  EXPECT_EQ(1, TakeSingleInstance());
  HANDLE kept = OpenMutexA(SYNCHRONIZE, FALSE, name);
  EXPECT_TRUE(kept != NULL);
  if (kept) CloseHandle(kept);
}

// The sleeps of the poll, counted instead of slept; at the nth one the
// window gets its mark, as a first copy whose dialog is made meanwhile.
int sleeps = 0;
uint32_t slept_ms = 0;
int mark_at = 0;
HWND to_mark = NULL;
HANDLE mark_value = NULL;
void CountSleep(uint32_t ms) {
  sleeps++;
  slept_ms += ms;
  if (sleeps == mark_at) SetPropA(to_mark, FIRST_COPY_PROPERTY, mark_value);
}

TEST(SingleInstance, RequestGoesToTheMarkedWindowWithinTheBound) {
  const HANDLE own = (HANDLE)(ULONG_PTR)GetCurrentProcessId();
  const HANDLE foreign = (HANDLE)(ULONG_PTR)(GetCurrentProcessId() + 4);
  const int kPolls = FIRST_WINDOW_WAIT_MS / FIRST_WINDOW_POLL_MS;
  const struct {
    const char* name;
    HANDLE mark;
    int mark_at;  // 0: marked from the start
    int taken;
    int sleeps;
  } cases[] = {
      {"marked before the second copy looks", own, 0, 1, 0},
      {"marked while it looks", own, 5, 1, 5},
      {"marked at the last look", own, kPolls, 1, kPolls},
      {"never marked", NULL, 0, 0, kPolls},
      {"marked by another process", foreign, 0, 0, kPolls},
  };
  UINT show = RegisterWindowMessageA(SHOW_REQUEST_MESSAGE);
  ASSERT_NE(0u, show);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Hidden, as the first copy's dialog in the tray.
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(window != NULL);
    ASSERT_FALSE(IsWindowVisible(window));
    if (c.mark && !c.mark_at) SetPropA(window, FIRST_COPY_PROPERTY, c.mark);
    sleeps = 0;
    slept_ms = 0;
    mark_at = c.mark_at;
    to_mark = window;
    mark_value = c.mark;
    sleep_ms = CountSleep;
    EXPECT_EQ(c.taken, ShowFirstCopy());
    ResetSeams();
    EXPECT_EQ(c.sleeps, sleeps);
    EXPECT_EQ((uint32_t)c.sleeps * FIRST_WINDOW_POLL_MS, slept_ms);
    EXPECT_EQ(c.taken, TakeMessages(window, show));
    RemovePropA(window, FIRST_COPY_PROPERTY);
    DestroyWindow(window);
  }
}

}  // namespace
