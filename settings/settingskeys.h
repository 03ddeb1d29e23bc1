// The settings file's keys, one row each: how its value is read, the field it
// sets, its default and range, and where the echo shows it. The reader, the
// defaults, the echo and the tests all walk this table, so a new setting is a
// field of Settings and a row here. Window-free.
#ifndef QUORVEL_SETTINGS_SETTINGSKEYS_H
#define QUORVEL_SETTINGS_SETTINGSKEYS_H

#include <stddef.h>
#include <stdint.h>

#include "settings/settings.h"
#include "settings/settingsnotes.h"

// One byte each, and the row's other small numbers too: the table is kept
// in the program as it is.
enum SettingKind : uint8_t {
  SETTING_INT,      // one integer as atoi reads it; kept outside its range, with a note
  SETTING_RANGED,   // one integer in its range; else the default, and the echo says so
  SETTING_INTS,     // up to `count` integers; those written are taken
  SETTING_CHECKED,  // `count` integers, each in its range, or the line is refused whole
  SETTING_STEP,     // the next step of the table, checked as SETTING_CHECKED
  SETTING_LABELS,   // text, its blanks left out
  SETTING_CHOICE,   // one of the words in `if_zero` ('|' between), stored as its index
};

struct ValueRange {
  int32_t low, high;
  int32_t also;  // one more value allowed outside low..high (low when there is none)
};

struct SettingKey {
  const char* key;  // with its "=", matched over its length without regard to case
  SettingKind kind;
  uint16_t offset, size;     // the bytes of Settings it sets; numbers are `count` int32_t
  uint8_t count;             // integers in the value
  int32_t initial[3];        // the defaults of the numbers
  ValueRange range[3];       // of each number
  SettingsNoteKind refusal;  // the note of a line refused (checked, step) or cut (labels)
  int8_t echo_line;          // its line in the echo, from 1; 0: not echoed; -n: on
                             // line n, only when not its default
  const char* label;         // its name there
  const char* if_zero;       // said after a value of 0; a choice's words
};

enum {
  // What "fanbeep=" accepts: Beep's own frequency range (0 is no beep), and
  // at most a second, since Beep returns only when the tone ends.
  BEEP_FREQ_LOW = 37,
  BEEP_FREQ_HIGH = 32767,
  BEEP_DURATION_HIGH = 1000,
};

constexpr ValueRange kAnyInt = {INT32_MIN, INT32_MAX, INT32_MIN};
// A step's level as smart mode commands it: a fan level, or 128 for the EC
// firmware.
constexpr ValueRange kTableLevel = {0, 7, 128};

#define SETTING_FIELD(f) offsetof(Settings, f), sizeof(Settings::f)

// Tested in this order; the first that matches decides.
// clang-format off
inline constexpr SettingKey kSettingKeys[] = {
    // key, kind, field, count, defaults, ranges, refusal, echo line, label, if zero
    {"active=", SETTING_INT, SETTING_FIELD(active), 1, {0}, {kAnyInt},
     NOTE_NOT_A_NUMBER, 1, "激活= ", ""},
    // The cycle timer takes less than a second as one.
    {"cycle=", SETTING_INT, SETTING_FIELD(cycle), 1, {5}, {{1, INT32_MAX, 1}},
     NOTE_NOT_A_NUMBER, 1, "周期= ", ""},
    // The defaults are SetDefaultLevelTable's.
    {"level=", SETTING_STEP, SETTING_FIELD(level_table), 2, {}, {kAnyInt, kTableLevel},
     NOTE_NOT_A_FAN_LEVEL, 3, "等级= ", ""},
    // Both numbers in one row: beep_duration follows beep_freq.
    {"fanbeep=", SETTING_CHECKED, offsetof(Settings, beep_freq), 2 * sizeof(int32_t), 2,
     {440, 50}, {{BEEP_FREQ_LOW, BEEP_FREQ_HIGH, 0}, {0, BEEP_DURATION_HIGH, 0}},
     NOTE_BEEP_RANGE, 1, "风扇滴声= ", ""},
    {"iconlevels=", SETTING_INTS, SETTING_FIELD(icon_levels), 3, {50, 55, 60},
     {kAnyInt, kAnyInt, kAnyInt}, NOTE_NOT_A_NUMBER, 2, "图标等级= ", ""},
    {"MinimizeToSysTray=", SETTING_INT, SETTING_FIELD(minimize_to_tray), 1, {0}, {kAnyInt},
     NOTE_NOT_A_NUMBER, 0, "", ""},
    {"StartMinimized=", SETTING_INT, SETTING_FIELD(start_minimized), 1, {0}, {kAnyInt},
     NOTE_NOT_A_NUMBER, 0, "", ""},
    {"MinimizeOnClose=", SETTING_INT, SETTING_FIELD(minimize_on_close), 1, {0}, {kAnyInt},
     NOTE_NOT_A_NUMBER, 0, "", ""},
    // Below 0 the first failed reading hands the fan back, as at 0.
    {"MaxReadErrors=", SETTING_INT, SETTING_FIELD(max_read_errors), 1, {10}, {{0, INT32_MAX, 0}},
     NOTE_NOT_A_NUMBER, 1, "最大读取错误= ", ""},
    {"IgnoreSensors=", SETTING_LABELS, SETTING_FIELD(ignore_sensors), 0, {}, {},
     NOTE_LABELS_CUT, 2, "忽略感应器= ", ""},
    {"CriticalTemp=", SETTING_RANGED, SETTING_FIELD(critical_temp), 1, {85}, {{0, 127, 0}},
     NOTE_NOT_A_NUMBER, 4, "临界温度= ", " (过热保护关闭)"},
    {"CriticalHysteresis=", SETTING_RANGED, SETTING_FIELD(critical_hysteresis), 1, {10},
     {{1, 60, 1}}, NOTE_NOT_A_NUMBER, 4, "临界回差= ", ""},
    {"Balloons=", SETTING_INT, SETTING_FIELD(balloons), 1, {1}, {kAnyInt},
     NOTE_NOT_A_NUMBER, 0, "", ""},
    {"ShareEcMutex=", SETTING_INT, SETTING_FIELD(share_ec_mutex), 1, {1}, {kAnyInt},
     NOTE_NOT_A_NUMBER, 5, "共享EC互斥= ", " (关闭)"},
    {"TrayTemp=", SETTING_INT, SETTING_FIELD(tray_temp), 1, {1}, {kAnyInt},
     NOTE_NOT_A_NUMBER, 0, "", ""},
    {"Driver=", SETTING_CHOICE, SETTING_FIELD(driver), 1, {0}, {{0, 2, 0}},
     NOTE_NOT_A_CHOICE, 6, "端口驱动= ", "auto|winio|pawnio"},
    // Echoed only when set, so that a log of the defaults reads as it did;
    // the chart takes the default when the echo does not say.
    {"LogReadings=", SETTING_RANGED, SETTING_FIELD(log_readings), 1, {60}, {{0, 86400, 0}},
     NOTE_NOT_A_NUMBER, -7, "读数记录间隔= ", " (关闭)"},
    {"TrustEc=", SETTING_INT, SETTING_FIELD(trust_ec), 1, {0}, {kAnyInt},
     NOTE_NOT_A_NUMBER, 0, "", ""},
};
// clang-format on

#undef SETTING_FIELD

enum { SETTING_KEYS = sizeof kSettingKeys / sizeof kSettingKeys[0] };

static_assert(offsetof(Settings, beep_duration) == offsetof(Settings, beep_freq) + sizeof(int32_t),
              "fanbeep= sets both through one row");

// The line of the echo that shows the row, or 0.
inline int EchoLineOf(const SettingKey& row) {
  return row.echo_line < 0 ? -row.echo_line : row.echo_line;
}

inline bool InValueRange(const ValueRange& range, int32_t value) {
  return (value >= range.low && value <= range.high) || value == range.also;
}

// The field of a row, in `settings`.
inline int32_t* SettingInts(Settings& settings, const SettingKey& row) {
  return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&settings) + row.offset);
}
inline const int32_t* SettingInts(const Settings& settings, const SettingKey& row) {
  return reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(&settings) + row.offset);
}
inline char* SettingBytes(Settings& settings, const SettingKey& row) {
  return reinterpret_cast<char*>(&settings) + row.offset;
}
inline const char* SettingBytes(const Settings& settings, const SettingKey& row) {
  return reinterpret_cast<const char*>(&settings) + row.offset;
}

// The index of the first word of `value` among a choice row's words, without
// regard to case; -1 when it is none of them.
int ChoiceIndex(const SettingKey& row, const char* value);

// The word of a choice row's index into `out` (empty when out of range).
void ChoiceWord(const SettingKey& row, int32_t index, char* out, size_t size);

// The values in force before any settings file is read.
void SetDefaultSettings(Settings& settings);

#endif
