#include "tools/logchart/logread.h"

#include <stdlib.h>
#include <string.h>

#include "core/sampletext.h"
#include "settings/settingskeys.h"

enum { READ_LINE_SIZE = 1024, TIMESTAMP_SIZE = 128 };

static int IsDigit(char c) { return c >= '0' && c <= '9'; }

static int Skip(const char** p, const char* literal) {
  size_t n = strlen(literal);
  if (strncmp(*p, literal, n) != 0) return 0;
  *p += n;
  return 1;
}

// A decimal number of at most `max_digits` digits.
static int Number(const char** p, int max_digits, int* value, int* digits) {
  int n = 0, v = 0;
  while (IsDigit((*p)[n]) && n < max_digits) v = v * 10 + ((*p)[n++] - '0');
  if (n == 0 || IsDigit((*p)[n])) return 0;
  *p += n;
  *value = v;
  if (digits) *digits = n;
  return 1;
}

static int HexNumber(const char** p, int* value) {
  int n = 0, v = 0;
  for (; n < 8; n++) {
    char c = (*p)[n];
    int d = IsDigit(c)               ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (d < 0) break;
    v = v * 16 + d;
  }
  if (n == 0 || n == 8) return 0;
  *p += n;
  *value = v;
  return 1;
}

// The time is the last h:mm or h:mm:ss in the text, whatever the locale's
// picture puts around it; a 12-hour clock names its half of the day.
static int ParseTimestamp(const char* ts, LogEvent* event) {
  const char* time_at = NULL;
  int h = 0, m = 0, s = 0;
  for (const char* p = ts; *p; p++) {
    if (!IsDigit(*p) || (p > ts && (IsDigit(p[-1]) || p[-1] == ':'))) continue;
    const char* q = p;
    int hh, mm, ss = 0;
    if (!Number(&q, 2, &hh, NULL) || !Skip(&q, ":") || !IsDigit(q[0]) || !IsDigit(q[1]) ||
        !Number(&q, 2, &mm, NULL))
      continue;
    if (*q == ':' && IsDigit(q[1]) && IsDigit(q[2])) {
      q++;
      if (!Number(&q, 2, &ss, NULL)) continue;
    }
    time_at = p;
    h = hh, m = mm, s = ss;
  }
  if (time_at == NULL) return 0;
  if (strstr(ts, "PM") || strstr(ts, "pm") || strstr(ts, "下午") || strstr(ts, "晚上")) {
    if (h < 12) h += 12;
  } else if (strstr(ts, "AM") || strstr(ts, "am") || strstr(ts, "上午") || strstr(ts, "凌晨")) {
    if (h == 12) h = 0;
  }
  if (h > 23 || m > 59 || s > 60) return 0;
  event->time_of_day = h * 3600 + m * 60 + s;

  // The numbers before the time are the date; more than three is no date.
  event->date_fields = 0;
  event->date_separator = 0;
  for (const char* p = ts; p < time_at;) {
    if (!IsDigit(*p)) {
      if (event->date_fields == 1 && event->date_separator == 0) event->date_separator = *p;
      p++;
      continue;
    }
    int value = 0, digits = 0;
    if (!Number(&p, 6, &value, &digits) || event->date_fields == 3) {
      event->date_fields = 0;
      break;
    }
    event->date[event->date_fields] = value;
    event->date_digits[event->date_fields] = digits;
    event->date_fields++;
  }
  if (event->date_fields != 3) event->date_fields = 0;
  return 1;
}

static const char kWatchOnlyMark[] = " | 只监视: ";

static int ParseSample(const char* p, LogEvent* event) {
  if (!Skip(&p, "风扇: 0x") || !HexNumber(&p, &event->fan) || event->fan > 0xFF) return 0;
  if (!Skip(&p, " / 最高: ") || !Number(&p, 4, &event->max_temp, NULL) || !Skip(&p, "℃ ("))
    return 0;
  for (int i = 0; i < SENSOR_COUNT; i++) event->temps[i] = EC_TEMP_ABSENT;
  for (int i = 0; i < SENSOR_COUNT; i++) {
    // A newer EC's reading has eight sensors.
    if (i == EIGHT_SENSOR_COUNT && *p == ')') break;
    if (i > 0 && !Skip(&p, " ")) return 0;
    int t = 0;
    if (Skip(&p, "无")) {
      event->temps[i] = EC_TEMP_ABSENT;
    } else if (Number(&p, 3, &t, NULL) && t < EC_TEMP_ABSENT) {
      event->temps[i] = (uint8_t)t;
    } else {
      return 0;
    }
  }
  if (!Skip(&p, ")")) return 0;
  // The second fan's byte and speed, charted by none of it.
  if (Skip(&p, " / 风扇2: ")) {
    while (*p && strncmp(p, kOverheatStatusMark, strlen(kOverheatStatusMark)) != 0 &&
           strncmp(p, kWatchOnlyMark, strlen(kWatchOnlyMark)) != 0)
      p++;
  }
  Skip(&p, kOverheatStatusMark);  // the critical temperature held the fan
  // A hand-back's copy of the last verified reading, with the time it was read.
  if (Skip(&p, " (读于 ")) {
    const char* close = strrchr(p, ')');
    if (close == NULL || close[1] != '\0') return 0;
    event->repeated = 1;
    return 1;
  }
  // Where the firmware said watch only, its reason ends the line.
  if (Skip(&p, kWatchOnlyMark)) return 1;
  return *p == '\0';
}

static int ParseCommand(const char* body, const char* head, LogEvent* event) {
  static const struct {
    const char* text;
    CommandReason reason;
  } kReasons[] = {{"智能", ReasonSmart},
                  {"模式切换", ReasonModeSwitch},
                  {"Manual", ReasonManual},
                  {"Max. Errors", ReasonMaxErrors},
                  {"关闭时", ReasonClose}};
  event->reason = ReasonOther;
  size_t reason_length = (size_t)(head - body);
  for (const auto& r : kReasons) {
    if (strlen(r.text) == reason_length && strncmp(body, r.text, reason_length) == 0)
      event->reason = r.reason;
  }
  const char* p = head;
  if (!Skip(&p, ": 设置风扇控制到 0x") || !HexNumber(&p, &event->level)) return 0;
  if (!Skip(&p, ", 结果: ")) return 0;
  event->outcome = strcmp(p, "OK") == 0                      ? OutcomeOk
                   : strcmp(p, "无法设定风扇状态!!!!") == 0  ? OutcomeFailed
                   : strcmp(p, "命令已忽略 (被动模式)") == 0 ? OutcomeIgnored
                                                             : OutcomeUnknown;
  return 1;
}

static const SettingKey* RowOf(const char* key) {
  for (const SettingKey& row : kSettingKeys)
    if (strcmp(row.key, key) == 0) return &row;
  return NULL;
}

int SettingDefault(const char* key) {
  const SettingKey* row = RowOf(key);
  return row ? row->initial[0] : 0;
}

// The number after the key's label in an echo line, as the echo wrote it.
static int EchoValue(const char* body, const char* key, int* value) {
  const SettingKey* row = RowOf(key);
  if (row == NULL || row->label[0] == '\0') return 0;
  const char* at = strstr(body, row->label);
  if (at == NULL) return 0;
  at += strlen(row->label);
  if (!((*at >= '0' && *at <= '9') || (*at == '-' && at[1] >= '0' && at[1] <= '9'))) return 0;
  *value = atoi(at);
  return 1;
}

LogKind ParseLogLine(const char* text, LogEvent* event) {
  int line = event->line, run = event->run;
  memset(event, 0, sizeof *event);
  event->line = line;
  event->run = run;
  if (text[0] == '\0') return event->kind = LogBlank;
  event->kind = LogUnparsed;
  if (text[0] != '[') return event->kind;
  const char* close = strstr(text + 1, "] ");
  if (close == NULL || close - (text + 1) >= TIMESTAMP_SIZE) return event->kind;
  char ts[TIMESTAMP_SIZE];
  snprintf(ts, sizeof ts, "%.*s", (int)(close - (text + 1)), text + 1);
  if (!ParseTimestamp(ts, event)) return event->kind;

  const char* body = close + 2;
  const char* head = strstr(body, ": 设置风扇控制到 0x");
  if (strcmp(body, "当前配置:") == 0) {
    event->kind = LogRunStart;
  } else if (strncmp(body, "  ", 2) == 0) {
    event->kind = LogEcho;
    if (EchoValue(body, "cycle=", &event->echo_cycle)) event->echo_says |= ECHO_SAYS_CYCLE;
    if (EchoValue(body, "LogReadings=", &event->echo_log_readings))
      event->echo_says |= ECHO_SAYS_LOG_READINGS;
  } else if (strncmp(body, "风扇: ", strlen("风扇: ")) == 0) {
    if (ParseSample(body, event)) event->kind = LogSample;
  } else if (head != NULL) {
    if (ParseCommand(body, head, event)) event->kind = LogCommand;
  } else if (strncmp(body, "Warning: Can't read Status", 26) == 0) {
    event->kind = LogReadError;
  } else {
    event->kind = LogOther;
  }
  return event->kind;
}

LogEvents::LogEvents(LogEvents&& other)
    : items_(other.items_), count_(other.count_), capacity_(other.capacity_) {
  other.items_ = NULL;
  other.count_ = other.capacity_ = 0;
}

LogEvents::~LogEvents() { free(items_); }

int LogEvents::Append(const LogEvent& event) {
  if (count_ == capacity_) {
    size_t capacity = capacity_ ? capacity_ * 2 : 256;
    if (capacity > ((size_t)-1) / sizeof(LogEvent)) return 0;
    void* grown = realloc(items_, capacity * sizeof(LogEvent));
    if (grown == NULL) return 0;
    items_ = static_cast<LogEvent*>(grown);
    capacity_ = capacity;
  }
  items_[count_++] = event;
  return 1;
}

void ReadLog(FILE* file, LogData* data) {
  data->events.Clear();
  data->lines = data->unparsed = data->first_unparsed = data->runs = data->backwards = 0;
  data->out_of_memory = 0;
  char buffer[READ_LINE_SIZE];
  while (fgets(buffer, sizeof buffer, file) != NULL) {
    data->lines++;
    size_t n = strlen(buffer);
    int whole = n > 0 && buffer[n - 1] == '\n';
    if (!whole && !feof(file)) {
      // No line of the program is this long: skip it to its end.
      int c;
      while ((c = fgetc(file)) != EOF && c != '\n') {
      }
    }
    while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) buffer[--n] = '\0';
    LogEvent event;
    event.line = data->lines;
    event.run = data->runs;
    LogKind kind = (whole || feof(file)) ? ParseLogLine(buffer, &event) : LogUnparsed;
    if (kind == LogRunStart) event.run = ++data->runs;
    if (kind == LogBlank) continue;
    if (kind == LogUnparsed) {
      if (data->unparsed++ == 0) data->first_unparsed = data->lines;
      continue;
    }
    if (!data->events.Append(event)) {
      data->out_of_memory = 1;
      return;
    }
  }
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
static int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

enum DateOrder { OrderYmd, OrderDmy, OrderMdy };

// The day of a line's date, or 0 when it does not read as one.
static int DayOf(const LogEvent& e, DateOrder year_last, int64_t* day) {
  if (e.date_fields != 3) return 0;
  int y, m, d;
  if (e.date_digits[0] >= 3) {
    y = e.date[0], m = e.date[1], d = e.date[2];
  } else if (year_last == OrderDmy) {
    d = e.date[0], m = e.date[1], y = e.date[2];
  } else {
    m = e.date[0], d = e.date[1], y = e.date[2];
  }
  if (y < 100) y += 2000;
  if (m < 1 || m > 12 || d < 1 || d > 31) return 0;
  *day = DaysFromCivil(y, m, d);
  return 1;
}

void ResolveTimes(LogData* data) {
  int day_first = 0, month_first = 0, slash = 0, other = 0;
  for (const LogEvent& e : data->events) {
    if (e.date_fields != 3 || e.date_digits[0] >= 3) continue;
    if (e.date[0] > 12) day_first = 1;
    if (e.date[1] > 12) month_first = 1;
    if (e.date_separator == '/')
      slash = 1;
    else
      other = 1;
  }
  DateOrder order = day_first && !month_first   ? OrderDmy
                    : month_first && !day_first ? OrderMdy
                    : slash && !other           ? OrderMdy
                                                : OrderDmy;
  int have_last = 0;
  int64_t last_day = 0, last = 0, first = 0;
  int last_time = 0;
  for (LogEvent& e : data->events) {
    int64_t day;
    if (!DayOf(e, order, &day)) day = have_last ? last_day + (e.time_of_day < last_time) : 0;
    int64_t absolute = day * 86400 + e.time_of_day;
    if (!have_last) first = absolute;
    if (have_last && absolute < last) data->backwards++;
    e.seconds = absolute - first;
    have_last = 1;
    last_day = day;
    last_time = e.time_of_day;
    last = absolute;
  }
}

int CommandAfter(const LogData& data, size_t sample_index) {
  size_t next = sample_index + 1;
  if (next >= data.events.size()) return -1;
  const LogEvent& e = data.events[next];
  return e.kind == LogCommand && e.run == data.events[sample_index].run ? (int)next : -1;
}
