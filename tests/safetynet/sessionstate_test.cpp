// Sleep and the session's end as the window's messages see them: when the
// hand-back is asked, when the cycle stands still, and which resume is a new
// wake.
#include "safetynet/sessionstate.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

namespace {

enum Event {
  SUSPEND,       // PBT_APMSUSPEND
  RESUME,        // any of the three resume events, at `now`
  SUSPEND_FAIL,  // PBT_APMQUERYSUSPENDFAILED
  END,           // WM_ENDSESSION that ends it
};

struct Step {
  Event event;
  uint32_t now;
  int result;  // Suspend: 1 when it asks the hand-back; Resume: RESUME_* bits; END: 0
  int paused;  // Paused() after it
};

const int kWake = RESUME_NEW_WAKE | RESUME_READ;

TEST(SessionState, EachEventSequenceAsksWhatItShould) {
  struct {
    const char* name;
    std::vector<Step> steps;
    int wake_reports;  // TakeWakeReport's 1s, taken after the steps
  } const cases[] = {
      {"sleep and wake", {{SUSPEND, 0, 1, 1}, {RESUME, 1000, kWake, 0}}, 1},
      {"a second suspend asks nothing", {{SUSPEND, 0, 1, 1}, {SUSPEND, 5, 0, 1}}, 0},
      {"resumes of one wake read, once new",
       {{SUSPEND, 0, 1, 1},
        {RESUME, 1000, kWake, 0},
        {RESUME, 1200, RESUME_READ, 0},
        {RESUME, 10999, RESUME_READ, 0},
        {RESUME, 11000, kWake, 0}},
       1},
      {"a critical resume without a suspend is a wake", {{RESUME, 500, kWake, 0}}, 1},
      {"a failed suspend resumes without a wake",
       {{SUSPEND, 0, 1, 1}, {SUSPEND_FAIL, 10, RESUME_NEW_WAKE, 0}},
       0},
      {"a failed suspend while awake does nothing", {{SUSPEND_FAIL, 10, 0, 0}}, 0},
      {"a suspend clears the report of the wake before",
       {{RESUME, 500, kWake, 0}, {SUSPEND, 600, 1, 1}, {SUSPEND_FAIL, 700, RESUME_NEW_WAKE, 0}},
       0},
      {"after the session's end nothing more",
       {{END, 0, 0, 1}, {SUSPEND, 10, 0, 1}, {RESUME, 20, 0, 1}, {SUSPEND_FAIL, 30, 0, 1}},
       0},
      {"the end while asleep keeps it still",
       {{SUSPEND, 0, 1, 1}, {END, 10, 0, 1}, {RESUME, 20, 0, 1}},
       0},
      {"the grace runs across the tick count's wrap",
       {{RESUME, 0xFFFFF000u, kWake, 0},
        {RESUME, 0x100u, RESUME_READ, 0},
        {RESUME, 0xFFFFF000u + WAKE_GRACE_MS, kWake, 0}},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionState s;
    EXPECT_EQ(0, s.Paused());
    for (size_t i = 0; i < c.steps.size(); i++) {
      SCOPED_TRACE(i);
      const Step& step = c.steps[i];
      int result = 0;
      switch (step.event) {
        case SUSPEND:
          result = s.Suspend();
          break;
        case RESUME:
          result = s.Resume(1, step.now);
          break;
        case SUSPEND_FAIL:
          result = s.Resume(0, step.now);
          break;
        case END:
          s.End();
          break;
      }
      EXPECT_EQ(step.result, result);
      EXPECT_EQ(step.paused, s.Paused());
    }
    int reports = 0;
    for (int i = 0; i < 3; i++) reports += s.TakeWakeReport();
    EXPECT_EQ(c.wake_reports, reports);
  }
}

TEST(SessionState, FailedReadingsCountAgainOnlyOnceTheGraceHasPassed) {
  struct {
    uint32_t woke_at, now;
    int in_grace;
  } const cases[] = {
      {1000, 1000, 1},
      {1000, 1000 + WAKE_GRACE_MS - 1, 1},
      {1000, 1000 + WAKE_GRACE_MS, 0},
      {0xFFFFFF00u, 0x10u, 1},
      {0xFFFFFF00u, 0xFFFFFF00u + WAKE_GRACE_MS, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    SessionState s;
    EXPECT_EQ(0, s.InWakeGrace(c.now)) << "no wake yet";
    ASSERT_EQ(kWake, s.Resume(1, c.woke_at));
    EXPECT_EQ(c.in_grace, s.InWakeGrace(c.now));
  }
}

}  // namespace
