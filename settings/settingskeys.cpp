#include "settings/settingskeys.h"

#include <string.h>

void SetDefaultSettings(Settings& settings) {
  for (const SettingKey& row : kSettingKeys) {
    switch (row.kind) {
      case SETTING_STEP:
        SetDefaultLevelTable(reinterpret_cast<LevelStep*>(SettingBytes(settings, row)));
        break;
      case SETTING_LABELS:
        SettingBytes(settings, row)[0] = '\0';
        break;
      default:
        memcpy(SettingInts(settings, row), row.initial, sizeof(int32_t) * row.count);
        break;
    }
  }
}
