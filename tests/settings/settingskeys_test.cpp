#include "settings/settingskeys.h"

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings_support.h"

namespace {

// Every byte of Settings is set by exactly one row: a field without a row,
// or two rows over one field, fails here.
TEST(SettingKeys, TheRowsCoverSettingsOnceEach) {
  std::vector<int> owner(sizeof(Settings), -1);
  size_t total = 0;
  for (int i = 0; i < SETTING_KEYS; ++i) {
    const SettingKey& row = kSettingKeys[i];
    SCOPED_TRACE(row.key);
    ASSERT_LE(row.offset + row.size, sizeof(Settings));
    for (size_t b = row.offset; b < row.offset + row.size; ++b) {
      EXPECT_EQ(-1, owner[b]) << "byte " << b << " also belongs to " << kSettingKeys[owner[b]].key;
      owner[b] = i;
    }
    total += row.size;
    if (row.kind != SETTING_STEP && row.kind != SETTING_LABELS) {
      EXPECT_EQ(sizeof(int32_t) * row.count, row.size);
    }
    EXPECT_LE(row.count, 3);
    ASSERT_GT(strlen(row.key), 1u);
    EXPECT_EQ('=', row.key[strlen(row.key) - 1]);
  }
  EXPECT_EQ(sizeof(Settings), total);
  for (size_t b = 0; b < sizeof(Settings); ++b) EXPECT_NE(-1, owner[b]) << "byte " << b;
}

// The defaults as the program has always started from them.
TEST(SettingKeys, Defaults) {
  Settings s = DefaultSettings();
  struct {
    const char* what;
    int32_t got, want;
  } const cases[] = {
      {"active", s.active, 0},
      {"cycle", s.cycle, 5},
      {"beep_freq", s.beep_freq, 440},
      {"beep_duration", s.beep_duration, 50},
      {"icon_levels[0]", s.icon_levels[0], 50},
      {"icon_levels[1]", s.icon_levels[1], 55},
      {"icon_levels[2]", s.icon_levels[2], 60},
      {"minimize_to_tray", s.minimize_to_tray, 0},
      {"start_minimized", s.start_minimized, 0},
      {"minimize_on_close", s.minimize_on_close, 0},
      {"max_read_errors", s.max_read_errors, 10},
      {"critical_temp", s.critical_temp, 85},
      {"critical_hysteresis", s.critical_hysteresis, 10},
      {"balloons", s.balloons, 1},
      {"share_ec_mutex", s.share_ec_mutex, 1},
      {"driver", s.driver, 0},
      {"log_readings", s.log_readings, 60},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
  EXPECT_STREQ("", s.ignore_sensors);
  const LevelStep table[] = {{50, 0}, {55, 3}, {60, 5}, {65, 7}, {70, 128}, {-1, 0}};
  EXPECT_EQ(0, memcmp(table, s.level_table, sizeof table));
  for (int i = 6; i < LEVEL_TABLE_SIZE; ++i) {
    EXPECT_EQ(0, s.level_table[i].temp) << i;
    EXPECT_EQ(0, s.level_table[i].level) << i;
  }
}

// The comparison the tests use sees a change in any row's field, and not
// a difference after a text's end.
TEST(SettingKeys, SameSettingsSeesEveryField) {
  for (const SettingKey& row : kSettingKeys) {
    SCOPED_TRACE(row.key);
    Settings a = DefaultSettings(), b = DefaultSettings();
    EXPECT_TRUE(SameSettings(a, b));
    SettingBytes(b, row)[row.size - 1] ^= 1;
    EXPECT_EQ(row.kind == SETTING_LABELS, SameSettings(a, b));
    SettingBytes(b, row)[0] ^= 1;
    EXPECT_FALSE(SameSettings(a, b));
  }
}

}  // namespace
