#include "core/readinglog.h"

#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(CyclePeriod, OneSecondTheLeastAndTheTimersLargest) {
  const struct {
    int32_t cycle;
    uint32_t ms;
  } cases[] = {{5, 5000},
               {1, 1000},
               {0, 1000},
               {-5, 1000},
               {INT32_MIN, 1000},
               {2147483, 2147483000u},
               {2147484, 0x7FFFFFFFu},
               {INT32_MAX, 0x7FFFFFFFu}};
  for (const auto& c : cases) EXPECT_EQ(c.ms, CyclePeriod(c.cycle)) << c.cycle;
}

// Readings every `step` ms from `start` up to `end`; the times of those
// logged, each marked as the dialog marks it.
std::vector<uint32_t> LoggedAt(uint32_t start, uint32_t step, uint32_t end, int32_t interval,
                               int32_t cycle) {
  ReadingLogPacer pacer(start);
  std::vector<uint32_t> logged;
  for (uint32_t t = step; t <= end; t += step) {
    if (!pacer.Due(start + t, interval, cycle)) continue;
    pacer.Logged(start + t);
    logged.push_back(t);
  }
  return logged;
}

TEST(ReadingLogPacer, NoReadingLoggedFurtherApartThanTheIntervalWhileTheyComeOnTime) {
  const struct {
    const char* what;
    uint32_t start, step, end;
    int32_t interval, cycle;
    std::vector<uint32_t> logged;
  } cases[] = {
      {"on time", 0, 5000, 180000, 60, 5, {60000, 120000, 180000}},
      {"a little early", 0, 4990, 180000, 60, 5, {59880, 119760, 179640}},
      {"a little late: the one before", 0, 5010, 130000, 60, 5, {55110, 110220}},
      {"off", 0, 5000, 600000, 0, 5, {}},
      {"off below zero", 0, 5000, 600000, -1, 5, {}},
      {"a cycle longer than the interval: each",
       0,
       120000,
       360000,
       60,
       120,
       {120000, 240000, 360000}},
      {"a cycle of 0 reads once a second", 0, 1000, 120000, 60, 0, {60000, 120000}},
      {"across the clock's wrap", 0xFFFF0000u, 5000, 130000, 60, 5, {60000, 120000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.logged, LoggedAt(c.start, c.step, c.end, c.interval, c.cycle));
  }
}

// A reading a command logged starts the interval anew.
TEST(ReadingLogPacer, ACommandsReadingCountsAsLogged) {
  ReadingLogPacer pacer(0);
  EXPECT_TRUE(pacer.Due(60000, 60, 5));
  pacer.Logged(50000);
  EXPECT_FALSE(pacer.Due(105000, 60, 5));
  EXPECT_TRUE(pacer.Due(105001, 60, 5));
}

}  // namespace
