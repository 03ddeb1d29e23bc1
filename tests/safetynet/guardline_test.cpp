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

}  // namespace
