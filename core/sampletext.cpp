#include "core/sampletext.h"

#include <stdio.h>
#include <string.h>

#include "text/boundedtext.h"
#include "text/format.h"

enum { IGNORE_SETTING_SIZE = 256 };

int SensorIgnored(const char* ignore_sensors, const char* label) {
  // Matching the names in place, rather than through a bar-wrapped copy of
  // the whole setting, keeps a long setting from being cut inside a name.
  size_t label_len = strlen(label);
  size_t total = strnlen(ignore_sensors, IGNORE_SETTING_SIZE - 1);
  size_t start = 0;
  for (size_t i = 0; i <= total; i++) {
    if (i < total && ignore_sensors[i] != ',' && ignore_sensors[i] != '|') continue;
    if (i - start == label_len && memcmp(ignore_sensors + start, label, label_len) == 0) return 1;
    start = i + 1;
  }
  return 0;
}

void NoteUnknownSensors(const Settings& settings, SettingsNotes* notes) {
  const char* labels[SENSOR_COUNT];
  for (int i = 0; i < SENSOR_COUNT; i++) labels[i] = sensor_map[i].label;
  NoteUnknownLabels(notes, settings.ignore_sensors, labels, SENSOR_COUNT);
}

static const char* LabelOf(const EcSnapshot& sample, int i) {
  return sample.sensor_label[i] ? sample.sensor_label[i] : "";
}

int HighestTemperature(const EcSnapshot& sample, const char* ignore_sensors) {
  unsigned highest = 0;
  for (int i = 0; i < SensorCount(sample); i++) {
    unsigned t = sample.sensor_temp[i];
    if (t == EC_TEMP_ABSENT) continue;
    if (SensorIgnored(ignore_sensors, LabelOf(sample, i))) continue;
    if (t > highest) highest = t;
  }
  return (int)highest;
}

namespace {

void FormatSpeed(char* out, size_t size, unsigned speed) {
  if (speed == 0 || speed == 0xFFFF)
    FormatText(out, size, "%s", "关闭");
  else
    FormatText(out, size, "%u RPM", speed);
}

}  // namespace

void BuildSampleTexts(const EcSnapshot& sample, int max_temp, int smart, SampleTexts& texts) {
  unsigned f = sample.fan_control;

  FormatText(texts.short_text, sizeof texts.short_text, "%d℃", max_temp);
  FormatText(texts.fan_state, sizeof texts.fan_state, "0x%02x (", f);
  if (f & 0x80) {
    AppendText(texts.fan_state, sizeof texts.fan_state, "BIOS 控制)");
    AppendText(texts.short_text, sizeof texts.short_text, " 默认风扇");
  } else {
    // With bit 6 set the EC runs the fan at full speed whatever the level
    // bits say, so a level number would be a false one.
    char level[16];
    if (f & 0x40)
      FormatText(level, sizeof level, "%s", "全速");
    else
      FormatText(level, sizeof level, "%u", f & 0x3F);
    AppendFormat(texts.fan_state, sizeof texts.fan_state, "风扇级别 %s, 非 Bios)", level);
    AppendFormat(texts.short_text, sizeof texts.short_text, " Fan %s (%s)", level,
                 smart ? "智能" : "固定");
  }

  FormatSpeed(texts.fan_speed, sizeof texts.fan_speed,
              (unsigned)sample.fan_rpm_high * 256u + sample.fan_rpm_low);
  unsigned speed2 = (unsigned)sample.fan2_rpm_high * 256u + sample.fan2_rpm_low;
  if (sample.two_speeds) {
    AppendText(texts.fan_speed, sizeof texts.fan_speed, " / ");
    size_t used = strlen(texts.fan_speed);
    FormatSpeed(texts.fan_speed + used, sizeof texts.fan_speed - used, speed2);
  }

  FormatText(texts.max_temp, sizeof texts.max_temp, "%d℃", max_temp);

  // Ignored sensors stay in the list and the pieces; they only leave the
  // highest temperature.
  texts.temperatures[0] = '\0';
  char pieces[64] = "";  // twelve pieces of at most four bytes
  for (int i = 0; i < SensorCount(sample); i++) {
    unsigned t = sample.sensor_temp[i];
    if (t == EC_TEMP_ABSENT) {
      AppendText(pieces, sizeof pieces, "无 ");
      continue;
    }
    AppendFormat(pieces, sizeof pieces, "%u ", t);
    char degrees[16];
    FormatText(degrees, sizeof degrees, "%u℃", t);
    AppendFormat(texts.temperatures, sizeof texts.temperatures, "%s %s (0x%02x)\r\n",
                 LabelOf(sample, i), degrees, (unsigned)sample.sensor_register[i]);
  }
  size_t n = strlen(pieces);
  if (n > 0) pieces[n - 1] = '\0';
  FormatText(texts.status_line, sizeof texts.status_line, "风扇: 0x%02x / 最高: %d℃ (%s)", f,
             max_temp, pieces);
  // The second fan's, after what a one-fan reading logs, so that its line
  // reads as before up to there.
  if (sample.two_speeds == TWO_FANS)
    AppendFormat(texts.status_line, sizeof texts.status_line, " / 风扇2: 0x%02x, %u RPM",
                 (unsigned)sample.fan2_control, speed2);
  else if (sample.two_speeds)
    AppendFormat(texts.status_line, sizeof texts.status_line, " / 风扇2: %u RPM", speed2);
}

const char kOverheatStatusMark[] = " 过热保护";

void MarkOverheat(SampleTexts& texts) {
  AppendText(texts.short_text, sizeof texts.short_text, " 过热");
  AppendText(texts.status_line, sizeof texts.status_line, kOverheatStatusMark);
}

void FormatManualRefusal(char* buffer, size_t size, int value) {
  FormatText(buffer, size, "Manual: %d 不是风扇级别 (0-7, 64), 未写入", value);
}

int ParseManualLevel(const char* text, int* value) {
  if (text[0] < '0' || text[0] > '9') return 0;
  int32_t number = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; p++) {
    int32_t digit = *p - '0';
    // Far past any fan level; the refusal then names the largest int.
    number = number > (INT32_MAX - digit) / 10 ? INT32_MAX : number * 10 + digit;
  }
  *value = number;
  return 1;
}
