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

namespace {

bool EndsWord(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

}  // namespace

int ChoiceIndex(const SettingKey& row, const char* value) {
  while (*value == ' ' || *value == '\t') ++value;
  const char* word = row.if_zero;
  for (int index = 0;; ++index) {
    size_t n = 0;
    while (word[n] != '\0' && word[n] != '|') ++n;
    size_t i = 0;
    while (i < n && Lower(value[i]) == word[i]) ++i;
    if (i == n && n > 0 && EndsWord(value[n])) return index;
    if (word[n] == '\0') return -1;
    word += n + 1;
  }
}

void ChoiceWord(const SettingKey& row, int32_t index, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  const char* word = row.if_zero;
  for (int32_t i = 0; i < index && *word; ++i) {
    while (*word != '\0' && *word != '|') ++word;
    if (*word == '|') ++word;
  }
  if (index < 0 || *word == '\0') return;
  size_t n = 0;
  while (word[n] != '\0' && word[n] != '|' && n + 1 < size) {
    out[n] = word[n];
    ++n;
  }
  out[n] = '\0';
}
