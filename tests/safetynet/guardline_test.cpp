// The guard's command line: what the main process writes and what the guard
// mode reads back.
#include "safetynet/guardline.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

namespace {

TEST(GuardArguments, OnlyTheGuardSwitchWithTwoHandles) {
  struct {
    const char* arguments;
    int guard;
    uintptr_t process, flag;
  } const cases[] = {
      {"--guard 124 88", 1, 124, 88}, {"  --guard 4 8", 1, 4, 8}, {"", 0, 0, 0},
      {"--guard", 0, 0, 0},           {"--guard 4", 0, 0, 0},     {"--guardian 4 8", 0, 0, 0},
      {"--guard 0 8", 0, 0, 0},       {"--guard 4 8 9", 0, 0, 0}, {"--guard x y", 0, 0, 0},
      {"/guard 4 8", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    void *process = NULL, *flag = NULL;
    EXPECT_EQ(c.guard, ParseGuardArguments(c.arguments, &process, &flag));
    if (c.guard) {
      EXPECT_EQ(c.process, (uintptr_t)process);
      EXPECT_EQ(c.flag, (uintptr_t)flag);
    }
  }
  void *process = NULL, *flag = NULL;
  EXPECT_EQ(0, ParseGuardArguments(NULL, &process, &flag));

  char text[64];
  ASSERT_EQ(1, FormatGuardCommandLine(text, sizeof text, "C:\\q.exe", (void*)0x7fc, (void*)0x80));
  EXPECT_STREQ("\"C:\\q.exe\" --guard 2044 128", text);
  ASSERT_EQ(1, ParseGuardArguments(text + strlen("\"C:\\q.exe\""), &process, &flag));
  EXPECT_EQ((void*)0x7fc, process);
  EXPECT_EQ((void*)0x80, flag);
  EXPECT_EQ(0, FormatGuardCommandLine(text, 20, "C:\\q.exe", (void*)0x7fc, (void*)0x80))
      << "cut short";
}

// A dual-fan model's guard hands both fans back: the word after the handles.
TEST(GuardArguments, DualFanWordAfterTheHandles) {
  struct {
    const char* arguments;
    int guard, dual;
  } const cases[] = {
      {"--guard 124 88 dual", 1, 1},  {"--guard 124 88", 1, 0},        {"--guard 124 88dual", 0, 0},
      {"--guard 124 88 duals", 0, 0}, {"--guard 124 88 dual 1", 0, 0}, {"--guard 124 dual", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    void *process = NULL, *flag = NULL;
    int dual = -1;
    EXPECT_EQ(c.guard, ParseGuardArguments(c.arguments, &process, &flag, &dual));
    if (c.guard) {
      EXPECT_EQ(c.dual, dual);
    }
  }
  char text[64];
  ASSERT_EQ(1, FormatGuardCommandLine(text, sizeof text, "C:\\q.exe", (void*)4, (void*)8, 1));
  EXPECT_STREQ("\"C:\\q.exe\" --guard 4 8 dual", text);
  void *process = NULL, *flag = NULL;
  int dual = 0;
  ASSERT_EQ(1, ParseGuardArguments(text + strlen("\"C:\\q.exe\""), &process, &flag, &dual));
  EXPECT_EQ(1, dual);
}

}  // namespace
