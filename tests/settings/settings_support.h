// Settings at the defaults the dialog starts from, their comparison row by
// row of the key table, and the echo collected as texts.
#ifndef QUORVEL_TESTS_SETTINGS_SETTINGS_SUPPORT_H
#define QUORVEL_TESTS_SETTINGS_SETTINGS_SUPPORT_H

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settingsparser.h"

// Over bytes that are not zero: the defaults must end the texts themselves.
inline Settings DefaultSettings() {
  Settings settings;
  memset(&settings, 'Z', sizeof settings);
  SetDefaultSettings(settings);
  return settings;
}

// A text up to its end, every other field byte for byte; a failure names
// the first key whose field differs.
inline ::testing::AssertionResult SameSettings(const Settings& a, const Settings& b) {
  for (const SettingKey& row : kSettingKeys) {
    const char* x = SettingBytes(a, row);
    const char* y = SettingBytes(b, row);
    bool same =
        row.kind == SETTING_LABELS ? strncmp(x, y, row.size) == 0 : memcmp(x, y, row.size) == 0;
    if (!same) return ::testing::AssertionFailure() << "the field of " << row.key << " differs";
  }
  return ::testing::AssertionSuccess();
}

inline void CollectEcho(void* texts, const char* text) {
  static_cast<std::vector<std::string>*>(texts)->push_back(text);
}

inline std::vector<std::string> Echo(const Settings& settings,
                                     const RefusedValues* refused = nullptr) {
  std::vector<std::string> texts;
  EchoSettings(settings, refused, CollectEcho, &texts);
  return texts;
}

#endif
