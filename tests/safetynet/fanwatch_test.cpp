// The main process' side of the guard with a guard already there: the flag
// and the marker follow Arm and Disarm, a guard that ended is noticed and
// logged through the function given, and a disabled watch touches nothing.
// No case starts a guard: that would start this test program again.
#include "safetynet/fanwatch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "safetynet/runmarker.h"
#include "tests/support/scratch.h"

namespace {

std::vector<std::string> logged;
void Record(void* context, const char* text) {
  EXPECT_EQ(&logged, context);
  logged.push_back(text);
}

bool MarkerExists() { return GetFileAttributesA(kRunMarkerFile) != INVALID_FILE_ATTRIBUTES; }
bool FlagSet(HANDLE flag) { return WaitForSingleObject(flag, 0) == WAIT_OBJECT_0; }

HANDLE Self() {
  HANDLE self = NULL;
  DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                  SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, 0);
  return self;
}

// This program again, listing its tests only: a process that ends at once.
HANDLE EndedProcess() {
  char exe[MAX_PATH];
  char line[MAX_PATH + 32];
  GetModuleFileNameA(NULL, exe, sizeof exe);
  snprintf(line, sizeof line, "\"%s\" --gtest_list_tests", exe);
  STARTUPINFOA startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started;
  if (!CreateProcessA(exe, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &started)) return NULL;
  CloseHandle(started.hThread);
  WaitForSingleObject(started.hProcess, 10000);
  return started.hProcess;
}

enum Step { ARM, DISARM, CHECK, START };

TEST(FanWatch, FlagAndMarkerFollowTheFanAndAnEndedGuardIsSaid) {
  struct {
    const char* name;
    int enabled;
    bool guard_ended;
    std::vector<Step> steps;
    int regulating, flag_set, marker;  // after the steps
    std::vector<std::string> lines;
  } const cases[] = {
      {"disabled", 0, false, {ARM, CHECK, START}, 0, 0, 0, {}},
      {"armed", 1, false, {ARM}, 1, 1, 1, {}},
      {"armed twice, checked", 1, false, {ARM, ARM, CHECK}, 1, 1, 1, {}},
      {"armed, then handed back", 1, false, {ARM, DISARM}, 0, 0, 0, {}},
      {"handed back unarmed", 1, false, {DISARM, DISARM}, 0, 0, 0, {}},
      {"a guard that ended, not regulating",
       1,
       true,
       {CHECK, CHECK},
       0,
       0,
       0,
       {"守护进程已结束 (退出码 0)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch("fanwatch");
    logged.clear();
    FanWatch watch;
    watch.SetLog(Record, &logged);
    watch.enabled = c.enabled;
    watch.process = c.guard_ended ? EndedProcess() : Self();
    ASSERT_TRUE(watch.process != NULL);
    HANDLE flag = CreateEventA(NULL, TRUE, FALSE, NULL);
    watch.flag = flag;
    for (Step s : c.steps) {
      switch (s) {
        case ARM:
          watch.Arm();
          break;
        case DISARM:
          watch.Disarm();
          break;
        case CHECK:
          watch.Check();
          break;
        case START:
          watch.Start(1);
          break;
      }
    }
    EXPECT_EQ(c.regulating, watch.regulating);
    EXPECT_EQ(c.flag_set, FlagSet(flag) ? 1 : 0);
    EXPECT_EQ(c.marker, MarkerExists() ? 1 : 0);
    EXPECT_EQ(c.lines, logged);
    EXPECT_EQ(c.guard_ended, watch.process == NULL) << "an ended guard is let go";
    EXPECT_EQ(0, watch.start_failed);
    if (watch.process) CloseHandle(watch.process);
    RemoveRunMarker();
    CloseHandle(flag);
  }
}

TEST(FanWatch, ACrashAfterItsHandBackClearsTheFlag) {
  FanWatch watch;
  watch.ClearFlag();  // no flag yet: nothing to do
  HANDLE flag = CreateEventA(NULL, TRUE, TRUE, NULL);
  watch.flag = flag;
  watch.regulating = 1;
  watch.ClearFlag();
  EXPECT_FALSE(FlagSet(flag));
  EXPECT_EQ(1, watch.regulating) << "only the flag";
  CloseHandle(flag);
}

}  // namespace
