#include "settings/settingsparser.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "text/boundedtext.h"

namespace {

// The numbers at the start of `text` as sscanf's "%d %d ..." reads them
// (blanks, a sign, digits; a value past 32 bits saturates as strtol does,
// and sets `*overflow` when given); how many were read. Written out because
// the C library's scanf brings its whole floating-point machinery into the
// program.
int ScanInts(const char* text, int32_t* out, int count, int* overflow = NULL) {
  int read = 0;
  while (read < count) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
    int negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    if (*text < '0' || *text > '9') break;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; text++)
      if (value <= 0x80000000LL) value = value * 10 + (*text - '0');
    if (negative) value = -value;
    if ((value > 0x7FFFFFFFLL || value < -0x80000000LL) && overflow) *overflow = 1;
    if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
    if (value < -0x80000000LL) value = -0x80000000LL;
    out[read++] = (int32_t)value;
  }
  return read;
}

// A step's level as smart mode commands it: a fan level, or 128 for the
// EC firmware.
int IsTableLevel(int32_t level) { return (level >= 0 && level <= 7) || level == 128; }

int IsBeepFrequency(int32_t f) { return f == 0 || (f >= BEEP_FREQ_LOW && f <= BEEP_FREQ_HIGH); }

int IsBeepDuration(int32_t ms) { return ms >= 0 && ms <= BEEP_DURATION_HIGH; }

// The pair of "level=" and "fanbeep=": -1 and the fields set as read, or the
// note that refuses the whole line, leaving both as they were.
int ReadCheckedPair(const char* value, int32_t* first, int32_t* second,
                    int (*first_ok)(int32_t), int (*second_ok)(int32_t), int refused) {
  int32_t v[2];
  int overflow = 0;
  int n = ScanInts(value, v, 2, &overflow);
  if (overflow) return NOTE_TOO_LARGE;
  if ((n >= 1 && !first_ok(v[0])) || (n >= 2 && !second_ok(v[1]))) return refused;
  if (n >= 1) *first = v[0];
  if (n >= 2) *second = v[1];
  return -1;
}

int AnyTemperature(int32_t) { return 1; }

struct Range {
  const char* key;  // as the echo names it
  int32_t low, high, fallback;
};

const Range kRanges[RANGED_SETTINGS] = {
    {"CriticalTemp", 0, 127, 85},
    {"CriticalHysteresis", 1, 60, 10},
};

// As atoi reads it, but a value without digits, or one that would overflow,
// is outside every range.
bool ReadInRange(const char* value, const Range& range, int32_t* out) {
  const char* p = value;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  long long number = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    number = number * 10 + (*p - '0');
    if (number > 1000000) return false;
  }
  if (negative) number = -number;
  if (number < range.low || number > range.high) return false;
  *out = static_cast<int32_t>(number);
  return true;
}

// The value's first word, cut to fit and never inside a double-byte
// character.
void KeepRefused(const char* value, char* text) {
  while (*value == ' ' || *value == '\t') ++value;
  char word[SETTINGS_LINE_SIZE];
  size_t n = 0;
  while (value[n] != '\0' && value[n] != ' ' && value[n] != '\t' && value[n] != '\r' &&
         value[n] != '\n' && n < sizeof word - 1) {
    word[n] = value[n];
    ++n;
  }
  word[n] = '\0';
  int keep = Cp936Prefix(word, REFUSED_TEXT_SIZE - 1);
  memcpy(text, word, static_cast<size_t>(keep));
  text[keep] = '\0';
}

int32_t* RangedField(const SettingsTarget& target, int which) {
  return which == RANGED_CRITICAL_TEMP ? target.critical_temp : target.critical_hysteresis;
}

int IsBlank(char c) { return c == ' ' || c == '\t'; }
int EndsValue(char c) { return c == '\0' || c == '\r' || c == '\n' || IsBlank(c); }

// Past one integer as the reader takes it (blanks, a sign, digits), when it
// is written as one: in 32 bits and ended by a blank or the line's end.
// "0x80", "0.5" and "yes" are not; NULL then.
const char* PastInteger(const char* p) {
  while (IsBlank(*p)) ++p;
  int negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  long long value = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    if (value > 2147483648LL) return NULL;
    ++p;
  }
  if (p == digits || !EndsValue(*p)) return NULL;
  if (value == 2147483648LL && !negative) return NULL;
  return p;
}

int AreIntegers(const char* value, int count) {
  for (int i = 0; i < count && value != NULL; ++i) value = PastInteger(value);
  return value != NULL;
}

int IsEmptyLine(const char* line) {
  for (const char* p = line; *p; ++p)
    if (!IsBlank(*p) && *p != '\r' && *p != '\n') return 0;
  return 1;
}

}  // namespace

void ClearSettingsNotes(SettingsNotes* notes) {
  notes->count = 0;
  notes->total = 0;
}

void AddSettingsNote(SettingsNotes* notes, int line, SettingsNoteKind kind, const char* text) {
  notes->total++;
  if (notes->count >= SETTINGS_NOTES_MAX) return;
  SettingsNote& note = notes->note[notes->count++];
  note.line = line;
  note.kind = kind;
  int length = 0;
  while (text[length] != '\0' && text[length] != '\r' && text[length] != '\n') ++length;
  char shown[SETTINGS_LINE_SIZE];
  memcpy(shown, text, length < SETTINGS_LINE_SIZE ? length : SETTINGS_LINE_SIZE - 1);
  shown[length < SETTINGS_LINE_SIZE ? length : SETTINGS_LINE_SIZE - 1] = '\0';
  int kept = Cp936Prefix(shown, SETTINGS_NOTE_TEXT - 1);
  memcpy(note.text, shown, kept);
  note.text[kept] = '\0';
}

void SetDefaultSettings(const SettingsTarget& target) {
  *target.active = 0;
  *target.cycle = 5;
  SetDefaultLevelTable(target.level_table);
  *target.beep_freq = 440;
  *target.beep_duration = 50;
  target.icon_levels[0] = 50;
  target.icon_levels[1] = 55;
  target.icon_levels[2] = 60;
  *target.minimize_to_tray = 0;
  *target.start_minimized = 0;
  *target.minimize_on_close = 0;
  *target.max_read_errors = 10;
  target.ignore_sensors[0] = '\0';
  for (int i = 0; i < RANGED_SETTINGS; ++i) *RangedField(target, i) = kRanges[i].fallback;
  *target.balloons = 1;
  *target.share_ec_mutex = 1;
}

void SettingsReader::ReadLine(const char* line) {
  int continued = continued_;
  int number = line_;
  size_t length = strlen(line);
  if (length > 0 && line[length - 1] == '\n') {
    line_++;
    continued_ = 0;
  } else if (length > 0) {
    continued_ = 1;
  }
  int why = ReadPiece(line);
  if (!continued) comment_ = line[0] == '#' || line[0] == '/' || line[0] == ';';
  if (why < 0 || notes_ == NULL || noted_ == number) return;
  if (continued) {
    // The rest of a comment is a comment; the rest of any other line is
    // not a line of its own to the user, whatever it looks like.
    if (comment_) return;
    if (why == NOTE_UNKNOWN_KEY || why == NOTE_BLANK_BEFORE_KEY || why == NOTE_BLANK_BEFORE_EQUALS)
      why = NOTE_LONG_LINE;
  }
  noted_ = number;
  AddSettingsNote(notes_, number, static_cast<SettingsNoteKind>(why), line);
}

int SettingsReader::ReadPiece(const char* line) {
  if (line[0] == '#' || line[0] == '/' || line[0] == ';') return -1;
  if (IsEmptyLine(line)) return -1;
  enum Kind { Single, Level, Beep, Icons, Ignore, Ranged };
  struct Key {
    const char* name;
    Kind kind;
    int32_t* field;  // for Single
    int range = -1;  // for Ranged
  };
  const Key keys[] = {
      {"active=", Single, target_.active},
      {"cycle=", Single, target_.cycle},
      {"level=", Level, NULL},
      {"fanbeep=", Beep, NULL},
      {"iconlevels=", Icons, NULL},
      {"MinimizeToSysTray=", Single, target_.minimize_to_tray},
      {"StartMinimized=", Single, target_.start_minimized},
      {"MinimizeOnClose=", Single, target_.minimize_on_close},
      {"MaxReadErrors=", Single, target_.max_read_errors},
      {"IgnoreSensors=", Ignore, NULL},
      {"CriticalTemp=", Ranged, NULL, RANGED_CRITICAL_TEMP},
      {"CriticalHysteresis=", Ranged, NULL, RANGED_CRITICAL_HYSTERESIS},
      {"Balloons=", Single, target_.balloons},
      {"ShareEcMutex=", Single, target_.share_ec_mutex},
  };
  // How many numbers each kind of value is; a ranged value the echo refuses
  // by itself.
  const int numbers[] = {1, 2, 2, 3, 0, 0};
  for (const Key& key : keys) {
    size_t length = strlen(key.name);
    if (!AsciiEqualNoCase(line, key.name, length)) continue;
    const char* value = line + length;
    int why =
        numbers[key.kind] > 0 && !AreIntegers(value, numbers[key.kind]) ? NOTE_NOT_A_NUMBER : -1;
    switch (key.kind) {
      case Single:
        *key.field = atoi(value);
        break;
      case Level: {
        // The last entry is the end marker's: further steps are left out. A
        // refused line takes no slot, so the table is built from the rest.
        if (steps_ >= LEVEL_TABLE_SIZE - 1) {
          why = NOTE_TABLE_FULL;
          break;
        }
        LevelStep& step = target_.level_table[steps_];
        int refused = ReadCheckedPair(value, &step.temp, &step.level, AnyTemperature,
                                      IsTableLevel, NOTE_NOT_A_FAN_LEVEL);
        if (refused >= 0)
          why = refused;
        else
          steps_++;
        break;
      }
      case Beep: {
        int refused = ReadCheckedPair(value, target_.beep_freq, target_.beep_duration,
                                      IsBeepFrequency, IsBeepDuration, NOTE_BEEP_RANGE);
        if (refused >= 0) why = refused;
        break;
      }
      case Icons: {
        int32_t v[3];
        int n = ScanInts(value, v, 3);
        for (int i = 0; i < n; i++) target_.icon_levels[i] = v[i];
        break;
      }
      case Ignore:
        why = ReadIgnoreSensors(value);
        break;
      case Ranged:
        ReadRanged(value, key.range);
        break;
    }
    return why;
  }
  if (IsBlank(line[0])) return NOTE_BLANK_BEFORE_KEY;
  for (const Key& key : keys) {
    size_t name = strlen(key.name) - 1;  // without its "="
    if (!AsciiEqualNoCase(line, key.name, name)) continue;
    const char* p = line + name;
    while (IsBlank(*p)) ++p;
    if (*p == '=' && p > line + name) return NOTE_BLANK_BEFORE_EQUALS;
  }
  return NOTE_UNKNOWN_KEY;
}

int SettingsReader::ReadIgnoreSensors(const char* value) {
  int why = -1;
  char kept[SETTINGS_LINE_SIZE];
  size_t length = 0;
  for (const char* p = value; *p != '\0' && length < sizeof kept - 1; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') kept[length++] = *p;
  }
  kept[length] = '\0';
  if (length > IGNORE_SENSORS_SIZE - 1) {
    // Keep whole labels only: a label cut short could name another sensor.
    size_t cut = 0;
    for (size_t i = 0; i <= IGNORE_SENSORS_SIZE - 1; ++i) {
      if (kept[i] == ',' || kept[i] == '|') cut = i;
    }
    kept[cut] = '\0';
    length = cut;
    why = NOTE_LABELS_CUT;
  }
  memcpy(target_.ignore_sensors, kept, length + 1);
  return why;
}

void SettingsReader::ReadRanged(const char* value, int which) {
  const Range& range = kRanges[which];
  int32_t* field = RangedField(target_, which);
  RefusedValues* refused = target_.refused;
  bool in_range = ReadInRange(value, range, field);
  if (!in_range) *field = range.fallback;
  if (refused == NULL) return;
  refused->noted[which] = in_range ? 0 : 1;
  if (in_range)
    refused->text[which][0] = '\0';
  else
    KeepRefused(value, refused->text[which]);
}

void SettingsReader::Finish() {
  if (steps_ > 0) {
    target_.level_table[steps_].temp = -1;
    target_.level_table[steps_].level = 128;
  }
}

int ReadSettingsFile(const SettingsTarget& target, FILE* file, SettingsNotes* notes) {
  SettingsReader reader(target, notes);
  char line[SETTINGS_LINE_SIZE];
  int complete = 1;
  while (!feof(file)) {
    line[0] = '\0';
    char* got = fgets(line, sizeof line, file);
    if (ferror(file)) {
      // The end may never come; what the failed read left is not trusted.
      complete = 0;
      if (notes) AddSettingsNote(notes, reader.LineNumber(), NOTE_READ_ERROR, "");
      break;
    }
    if (got == NULL) line[0] = '\0';
    reader.ReadLine(line);
  }
  reader.Finish();
  return complete;
}

void LoadSettingsFile(const SettingsTarget& target, const char* path, SettingsNotes* notes) {
  ClearSettingsNotes(notes);
  errno = 0;
  FILE* file = fopen(path, "r");
  if (file == NULL) {
    AddSettingsNote(notes, 0, errno == ENOENT ? NOTE_NO_FILE : NOTE_CANNOT_OPEN, "");
    return;
  }
  ReadSettingsFile(target, file, notes);
  fclose(file);
}

void EchoSettingsNotes(const SettingsNotes& notes, SettingsEcho echo, void* context) {
  static const char* const kWhy[] = {
      "未知的键, 未使用",                       // unknown key, not used
      "键前有空格, 未使用",                     // a blank before the key, not used
      "\"=\" 前有空格, 未使用",                 // a blank before "=", not used
      "值不是整数",                             // the value is not an integer
      "等级表已满 (最多 31 步), 未使用",        // the table is full (31 steps), not used
      "忽略感应器超过 255 个字符, 其余未使用",  // IgnoreSensors over 255 characters, rest unused
      "行超过 1023 字节, 其余未使用",           // the line is over 1023 bytes, the rest unused
      "数字超出 32 位整数范围, 未使用",         // a number past 32 bits, not used
      "风扇级别只能是 0..7 或 128, 未使用",     // a level must be 0..7 or 128, not used
      "滴声频率须为 0 或 37..32767, 长度须为 0..1000, 未使用",  // Beep's range, at most 1 s
  };
  static_assert(sizeof kWhy / sizeof kWhy[0] == NOTE_NO_FILE, "a text for each line's note");
  char line[SETTINGS_LINE_SIZE];
  for (int i = 0; i < notes.count; ++i) {
    const SettingsNote& note = notes.note[i];
    switch (note.kind) {
      case NOTE_NO_FILE:
        snprintf(line, sizeof line, "  未找到 quorvel.ini, 使用默认配置");  // not found: defaults
        break;
      case NOTE_CANNOT_OPEN:
        snprintf(line, sizeof line, "  无法打开 quorvel.ini, 使用默认配置");  // can't be opened
        break;
      case NOTE_READ_ERROR:  // a read failed at that line: it and the rest were not read
        snprintf(line, sizeof line, "  quorvel.ini 第 %d 行: 读取错误, 其余未使用", note.line);
        break;
      default:
        snprintf(line, sizeof line, "  quorvel.ini 第 %d 行: %s: %s", note.line, kWhy[note.kind],
                 note.text);
        break;
    }
    echo(context, line);
  }
  if (notes.total > notes.count) {
    // and so many lines more not used
    snprintf(line, sizeof line, "  quorvel.ini 另有 %d 行未使用", notes.total - notes.count);
    echo(context, line);
  }
}

namespace {

void EchoTable(const LevelStep* table, SettingsEcho echo, void* context) {
  char line[SETTINGS_LINE_SIZE] = "  等级= ";
  bool first = true;
  for (int i = 0; i < LEVEL_TABLE_SIZE && table[i].temp != -1; ++i) {
    char level[16];
    if (table[i].level == 128) {
      snprintf(level, sizeof level, "0x80");
    } else {
      snprintf(level, sizeof level, "%d", static_cast<int>(table[i].level));
    }
    char entry[64];
    snprintf(entry, sizeof entry, "%s%d℃ -> %s", first ? "" : ",  ",
             static_cast<int>(table[i].temp), level);
    if (!first && strlen(line) + strlen(entry) > ECHO_TABLE_WIDTH) {
      // The comma says the table goes on; the indent lines up below "等级= ".
      AppendText(line, sizeof line, ",");
      echo(context, line);
      snprintf(line, sizeof line, "        ");
      snprintf(entry, sizeof entry, "%d℃ -> %s", static_cast<int>(table[i].temp), level);
    }
    AppendText(line, sizeof line, entry);
    first = false;
  }
  echo(context, line);
}

}  // namespace

void EchoSettings(const SettingsTarget& target, SettingsEcho echo, void* context) {
  char line[SETTINGS_LINE_SIZE];
  echo(context, "当前配置:");
  snprintf(line, sizeof line, "  激活= %d, 周期= %d, 风扇滴声= %d %d, 最大读取错误= %d",
           static_cast<int>(*target.active), static_cast<int>(*target.cycle),
           static_cast<int>(*target.beep_freq), static_cast<int>(*target.beep_duration),
           static_cast<int>(*target.max_read_errors));
  echo(context, line);
  snprintf(line, sizeof line, "  图标等级= %d %d %d, 忽略感应器= %s",
           static_cast<int>(target.icon_levels[0]), static_cast<int>(target.icon_levels[1]),
           static_cast<int>(target.icon_levels[2]), target.ignore_sensors);
  echo(context, line);
  EchoTable(target.level_table, echo, context);
  snprintf(line, sizeof line, "  临界温度= %d%s, 临界回差= %d",
           static_cast<int>(*target.critical_temp),
           *target.critical_temp == 0 ? " (过热保护关闭)" : "",
           static_cast<int>(*target.critical_hysteresis));
  echo(context, line);
  for (int i = 0; i < RANGED_SETTINGS && target.refused; ++i) {
    if (!target.refused->noted[i]) continue;
    snprintf(line, sizeof line, "  %s=%s 无效 (%d..%d), 用默认值 %d", kRanges[i].key,
             target.refused->text[i], static_cast<int>(kRanges[i].low),
             static_cast<int>(kRanges[i].high), static_cast<int>(kRanges[i].fallback));
    echo(context, line);
  }
  snprintf(line, sizeof line, "  共享EC互斥= %d%s", static_cast<int>(*target.share_ec_mutex),
           *target.share_ec_mutex ? "" : " (关闭)");
  echo(context, line);
  echo(context, "");
}
