// One sample as the EC might report it, through the agreement rule, the
// ignored-sensor list, the highest temperature and the texts of the window,
// plus the typed manual level. The ignore list is a heap copy of its exact
// length, unterminated when it is 255 bytes long, as its reader allows.
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "core/sampletext.h"
#include "ec/ecsnapshot.h"
#include "fuzz/fuzz_input.h"

namespace {

enum { IGNORE_LIMIT = 255 };

// A reading of the list by splitting it, to compare with the in-place match.
bool ListNames(const std::string& list, const char* label) {
  size_t start = 0;
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] != ',' && list[i] != '|') continue;
    if (list.compare(start, i - start, label) == 0) return true;
    start = i + 1;
  }
  return false;
}

void ReadSample(FuzzInput& in, EcSnapshot& s) {
  memset(&s, 0, sizeof s);
  s.fan_control = in.Byte();
  s.fan_rpm_low = in.Byte();
  s.fan_rpm_high = in.Byte();
  for (int i = 0; i < SENSOR_COUNT; ++i) {
    s.sensor_temp[i] = in.Byte();
    uint8_t pick = in.Byte();
    // Mostly the real map; sometimes any register number or no label.
    s.sensor_register[i] = pick & 0x80 ? static_cast<int32_t>(in.Word()) : sensor_map[i].reg;
    s.sensor_label[i] = pick & 0x40 ? NULL : sensor_map[pick % SENSOR_COUNT].label;
  }
  // The layout of a newer EC, a second fan or tachometer.
  uint8_t layout = in.Byte();
  s.eight_sensors = layout & 1;
  s.two_speeds = (uint8_t)((layout >> 1) % 3);
  s.fan2_control = in.Byte();
  s.fan2_rpm_low = in.Byte();
  s.fan2_rpm_high = in.Byte();
}

bool EndsWith(const char* text, const char* tail) {
  size_t n = strlen(text), m = strlen(tail);
  return n >= m && memcmp(text + n - m, tail, m) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  EcSnapshot a, b;
  ReadSample(in, a);
  b = a;
  // A second pass that differs in a few places.
  for (int n = in.Byte() % 4; n > 0; --n) {
    uint8_t where = in.Byte();
    if (where % 13 == 12)
      b.fan_control = in.Byte();
    else
      b.sensor_temp[where % 13] = in.Byte();
  }
  bool agree = SamplesAgree(a, b);
  FUZZ_CHECK(agree == SamplesAgree(b, a));
  bool sane = true;
  for (int i = 0; i < SensorCount(a); ++i) sane = sane && a.sensor_temp[i] <= EC_TEMP_ABSENT;
  FUZZ_CHECK(SamplesAgree(a, a) == sane);
  if (agree) {
    FUZZ_CHECK(a.fan_control == b.fan_control);
    for (int i = 0; i < SensorCount(a); ++i)
      FUZZ_CHECK(abs(a.sensor_temp[i] - b.sensor_temp[i]) <= 1);
  }

  std::string list = in.Text(IGNORE_LIMIT);
  std::unique_ptr<char[]> ignore(
      new char[list.size() < IGNORE_LIMIT ? list.size() + 1 : list.size()]);
  memcpy(ignore.get(), list.data(), list.size());
  if (list.size() < IGNORE_LIMIT) ignore[list.size()] = '\0';

  int highest = HighestTemperature(a, ignore.get());
  bool found = highest == 0;
  for (int i = 0; i < SensorCount(a); ++i) {
    const char* label = a.sensor_label[i] ? a.sensor_label[i] : "";
    bool ignored = SensorIgnored(ignore.get(), label) != 0;
    FUZZ_CHECK(ignored == ListNames(list, label));
    int t = a.sensor_temp[i];
    if (t == EC_TEMP_ABSENT || ignored) continue;
    FUZZ_CHECK(t <= highest);
    found = found || t == highest;
  }
  FUZZ_CHECK(found);

  uint8_t mode = in.Byte();
  int max_temp = mode & 1 ? static_cast<int32_t>(in.Word()) : highest;
  SampleTexts texts;
  memset(&texts, 0x55, sizeof texts);
  BuildSampleTexts(a, max_temp, mode & 2, texts);
  FUZZ_CHECK(Terminated(texts.fan_state, sizeof texts.fan_state));
  FUZZ_CHECK(Terminated(texts.short_text, sizeof texts.short_text));
  FUZZ_CHECK(Terminated(texts.fan_speed, sizeof texts.fan_speed));
  FUZZ_CHECK(Terminated(texts.max_temp, sizeof texts.max_temp));
  FUZZ_CHECK(Terminated(texts.temperatures, sizeof texts.temperatures));
  FUZZ_CHECK(Terminated(texts.status_line, sizeof texts.status_line));
  // Nothing is cut: every text ends as it should.
  FUZZ_CHECK(EndsWith(texts.fan_state, ")"));
  FUZZ_CHECK(EndsWith(texts.status_line, a.two_speeds ? " RPM" : ")"));
  FUZZ_CHECK(texts.temperatures[0] == '\0' || EndsWith(texts.temperatures, ")\r\n"));

  std::string typed = in.Text(64);
  int level = -1;
  int ok = ParseManualLevel(typed.c_str(), &level);
  if (typed.empty() || typed[0] < '0' || typed[0] > '9') {
    FUZZ_CHECK(!ok);
  } else {
    // strtoull saturates at its own maximum, past INT32_MAX either way.
    unsigned long long expected = strtoull(typed.c_str(), NULL, 10);
    if (expected > INT32_MAX) expected = INT32_MAX;
    FUZZ_CHECK(ok);
    FUZZ_CHECK(level == static_cast<int>(expected));
  }
  return 0;
}
