// The texts of one evaluated sample and the small parsers behind them.
// Window-free, so the host build checks every buffer bound.
#ifndef QUORVEL_CORE_SAMPLETEXT_H
#define QUORVEL_CORE_SAMPLETEXT_H

#include <stddef.h>
#include <stdint.h>

#include "ec/ecsnapshot.h"
#include "settings/settings.h"
#include "settings/settingsnotes.h"

// 1 when `label` is one of the names in `ignore_sensors`, a list separated by
// commas or bars (case-sensitive, whole names only). The list is read up to
// its NUL or its 255th character, whichever comes first, and is matched whole.
int SensorIgnored(const char* ignore_sensors, const char* label);

// A note for each ignored label that no sensor of the map has: nothing is
// left out for it, and a label in the wrong case looks right to the eye.
void NoteUnknownSensors(const Settings& settings, SettingsNotes* notes);

// The highest temperature of the present sensors that are not ignored; 0
// when none counts.
int HighestTemperature(const EcSnapshot& sample, const char* ignore_sensors);

struct SampleTexts {
  char fan_state[128];     // control 8100
  char short_text[128];    // the short status
  char fan_speed[32];      // control 8102
  char max_temp[32];       // control 8103
  char temperatures[512];  // control 8101
  char status_line[256];   // control 8112
};

// `smart` chooses the mode word of the short text; it matters only when
// bit 7 of the fan byte is clear.
void BuildSampleTexts(const EcSnapshot& sample, int max_temp, int smart, SampleTexts& texts);

// The texts while the critical-temperature override holds the fan: the short
// status (also the tray tip and the minimized caption) and the status line
// end with a word that says so.
void MarkOverheat(SampleTexts& texts);
extern const char kOverheatStatusMark[];  // what it appends to the status line

// The message of a manual value that parses but is no fan level.
void FormatManualRefusal(char* buffer, size_t size, int value);

// The manual level: a leading run of decimal digits, its value saturated at
// INT32_MAX (any value past 7 but 64 is then refused with a note); what
// follows the digits is not looked at. 1 and the value, or 0 without digits.
int ParseManualLevel(const char* text, int* value);

#endif
