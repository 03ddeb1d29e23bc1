#include "core/commandstreak.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

namespace {

std::string Minute(const CommandStreak& s) {
  char line[256];
  s.MinuteLine(line, sizeof line);
  return line;
}

std::string End(const CommandStreak& s) {
  char line[256];
  s.EndLine(line, sizeof line);
  return line;
}

// A refused command every cycle, on a clock the test moves: the first
// failure is told, then one report a minute, whatever the cycle, also
// across the wrap of the tick count.
TEST(CommandStreak, OneReportAMinuteWhateverTheCycle) {
  const struct {
    uint32_t start_ms;
    uint32_t cycle_ms;
    int failures;
    int firsts, minutes;  // reports over the whole run
    int last_count;       // failures the last minute line counts
  } cases[] = {
      {0, 5000, 60, 1, 4, 12},                   // five minutes at the default cycle
      {0, 1000, 300, 1, 4, 60},                  // the same five minutes at a one-second cycle
      {0, 60000, 5, 1, 4, 1},                    // a cycle of a minute: every failure a report
      {0, 61000, 3, 1, 2, 1},                    // longer: the same
      {0xFFFFFFFFu - 7000, 5000, 25, 1, 2, 12},  // two minutes across the wrap
      {100, 30000, 2, 1, 0, 0},                  // half a minute: only the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start_ms << " " << c.cycle_ms);
    CommandStreak s;
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < c.failures; i++) {
      int report = s.Failed(c.start_ms + (uint32_t)i * c.cycle_ms, "12:00:00");
      ASSERT_GE(report, STREAK_SILENT);
      ASSERT_LE(report, STREAK_MINUTE);
      counts[report]++;
      if (report == STREAK_MINUTE) {
        EXPECT_EQ("EC 仍未接受风扇命令: 最近一分钟又失败 " + std::to_string(c.last_count) +
                      " 次, 自 12:00:00 起共 " + std::to_string(i + 1) + " 次",
                  Minute(s));
      }
      EXPECT_EQ(i == 0, report == STREAK_FIRST) << i;
    }
    EXPECT_EQ(c.firsts, counts[STREAK_FIRST]);
    EXPECT_EQ(c.minutes, counts[STREAK_MINUTE]);
    EXPECT_EQ(c.failures - c.firsts - c.minutes, counts[STREAK_SILENT]);
    ASSERT_TRUE(s.Running());
    EXPECT_EQ(1, s.Taken());
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(
        "EC 重新接受风扇命令: 此前自 12:00:00 起连续失败 " + std::to_string(c.failures) + " 次",
        End(s));
    EXPECT_EQ(0, s.Taken()) << "a command taken outside a streak ends none";
  }
}

// The lines of one streak at the default cycle, then a new streak after a
// command was taken: it is told in full again, with its own start.
TEST(CommandStreak, LinesOfAStreakAndTheNextOne) {
  CommandStreak s;
  EXPECT_EQ(STREAK_FIRST, s.Failed(1000, "2026/12/21 9:00:00"));
  for (uint32_t t = 6000; t < 61000; t += 5000) EXPECT_EQ(STREAK_SILENT, s.Failed(t, "x"));
  EXPECT_EQ(STREAK_MINUTE, s.Failed(61000, "x"));
  EXPECT_EQ("EC 仍未接受风扇命令: 最近一分钟又失败 12 次, 自 2026/12/21 9:00:00 起共 13 次",
            Minute(s));
  EXPECT_EQ(STREAK_SILENT, s.Failed(66000, "x"));
  EXPECT_EQ(STREAK_SILENT, s.Failed(120999, "x"));
  EXPECT_EQ(STREAK_MINUTE, s.Failed(121000, "x"));
  EXPECT_EQ("EC 仍未接受风扇命令: 最近一分钟又失败 3 次, 自 2026/12/21 9:00:00 起共 16 次",
            Minute(s));
  EXPECT_EQ(1, s.Taken());
  EXPECT_EQ("EC 重新接受风扇命令: 此前自 2026/12/21 9:00:00 起连续失败 16 次", End(s));

  EXPECT_EQ(STREAK_FIRST, s.Failed(125000, "2026/12/21 9:02:04"));
  EXPECT_EQ(STREAK_SILENT, s.Failed(130000, "x"));
  EXPECT_EQ(1, s.Taken());
  EXPECT_EQ("EC 重新接受风扇命令: 此前自 2026/12/21 9:02:04 起连续失败 2 次", End(s));
}

}  // namespace
