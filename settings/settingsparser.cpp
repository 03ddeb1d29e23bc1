#include "settings/settingsparser.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "text/boundedtext.h"
#include "text/format.h"

namespace {

int IsBlank(char c) { return c == ' ' || c == '\t'; }
int EndsValue(char c) { return c == '\0' || c == '\r' || c == '\n' || IsBlank(c); }

// The numbers at the start of `text` as sscanf's "%d %d ..." reads them
// (blanks, a sign, digits; a value past 32 bits saturates as strtol does,
// and sets `*overflow` when given); how many were read. Written out because
// the C library's scanf brings its whole floating-point machinery into the
// program. `why`, when given, gets why the text is not `count` integers each
// ended by a blank or the line's end (what follows them is a remark): -1
// when it is, else the first note, with the number concerned in `*which`
// (given with `why`) and, after a wrong separator, that character in
// `separator` (3 bytes).
int ScanInts(const char* text, int32_t* out, int count, int* overflow = NULL, int* why = NULL,
             int* which = NULL, char* separator = NULL) {
  int read = 0;
  int note = -1, at = 0;
  while (read < count) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
    int negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    if (*text < '0' || *text > '9') {
      if (note < 0) {
        note = *text == '\0' && read > 0 ? NOTE_NUMBER_MISSING : NOTE_NOT_A_NUMBER;
        at = read + 1;
      }
      break;
    }
    // In 32 bits: 64-bit arithmetic is long code on this processor.
    uint32_t value = 0;
    int past = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
      // From 214748365 on, ten times is past 2^31 whatever the digit.
      if (value >= 214748365u)
        past = 1;
      else
        value = value * 10 + (uint32_t)(*text - '0');
    }
    uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    past = past || value > limit;
    if (past) value = limit;
    if (past && overflow) *overflow = 1;
    if (note < 0 && (past || !EndsValue(*text))) {
      note = past ? NOTE_PAST_32_BITS : NOTE_BAD_SEPARATOR;
      at = read + 1;
      if (!past && separator) {
        // A double-byte character whole, never its lead byte alone.
        int length = (unsigned char)*text >= 0x81 && text[1] != '\0' ? 2 : 1;
        memcpy(separator, text, length);
        separator[length] = '\0';
      }
    }
    out[read++] = negative ? (int32_t)(0u - value) : (int32_t)value;
  }
  if (why) *why = note, *which = at;
  return read;
}

// A checked row's numbers ("level=", "fanbeep="): -1 and the fields set as
// read, or the note that refuses the whole line, leaving them as they were.
int ReadChecked(const SettingKey& row, const char* value, int32_t* fields) {
  int32_t v[3];
  int overflow = 0;
  int n = ScanInts(value, v, row.count, &overflow);
  if (overflow) return NOTE_TOO_LARGE;
  for (int i = 0; i < n; ++i)
    if (!InValueRange(row.range[i], v[i])) return row.refusal;
  for (int i = 0; i < n; ++i) fields[i] = v[i];
  return -1;
}

// As atoi reads it, but a value without digits, or one that would overflow,
// is outside every range.
bool ReadInRange(const char* value, const ValueRange& range, int32_t* out) {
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
  if (!InValueRange(range, static_cast<int32_t>(number))) return false;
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

// What a value kind of note adds: what the line produced, as the echo
// shows it ("read as ..."), or that it was not used.
void DescribeRow(const Settings& settings, const SettingKey& row, int slot, int changed, char* out,
                 int size) {
  out[0] = '\0';
  if (!changed) {
    AppendText(out, size, "未使用");  // not used
    return;
  }
  if (row.kind == SETTING_STEP) {
    const LevelStep& step = reinterpret_cast<const LevelStep*>(SettingBytes(settings, row))[slot];
    if (step.temp == -1) {
      AppendFormat(out, size, "等级表在第 %d 步结束", slot + 1);  // the table ends at step n
      return;
    }
    // read as step n
    AppendFormat(out, size, "读作 第 %d 步 %d℃ -> ", slot + 1, static_cast<int>(step.temp));
    if (step.level == 128)
      AppendText(out, size, "0x80");
    else
      AppendFormat(out, size, "%d", static_cast<int>(step.level));
    return;
  }
  const int32_t* values = SettingInts(settings, row);
  AppendFormat(out, size, "读作 %s", row.label);  // read as
  for (int i = 0; i < row.count; ++i)
    AppendFormat(out, size, i ? " %d" : "%d", static_cast<int>(values[i]));
  if (row.kind == SETTING_INT && !InValueRange(row.range[0], values[0])) {
    // taken as
    AppendFormat(
        out, size, ", 按 %d 处理",
        static_cast<int>(values[0] < row.range[0].low ? row.range[0].low : row.range[0].high));
  }
}

int IsEmptyLine(const char* line) {
  for (const char* p = line; *p; ++p)
    if (!IsBlank(*p) && *p != '\r' && *p != '\n') return 0;
  return 1;
}

}  // namespace

void SettingsReader::ReadLine(const char* line) {
  if (!started_) {
    started_ = 1;
    // Notepad saves UTF-8 with a byte-order mark, which would make the first
    // key unknown. Its bytes, as no text of code page 936 holds it.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line);
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
      line += 3;
      if (notes_ != NULL) AddSettingsNote(notes_, 1, NOTE_BYTE_ORDER_MARK, "");
    }
  }
  int continued = continued_;
  int number = line_;
  size_t length = strlen(line);
  if (length > 0 && line[length - 1] == '\n') {
    line_++;
    continued_ = 0;
  } else if (length > 0) {
    continued_ = 1;
  }
  arg_ = 0;
  detail_[0] = result_[0] = '\0';
  int why = ReadPiece(line, number);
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
  SettingsNote* note = AddSettingsNote(notes_, number, static_cast<SettingsNoteKind>(why), line);
  if (note == NULL || why == NOTE_LONG_LINE) return;
  note->arg = arg_;
  memcpy(note->detail, detail_, sizeof detail_);
  memcpy(note->result, result_, sizeof result_);
}

int SettingsReader::ReadPiece(const char* line, int number) {
  if (line[0] == '#' || line[0] == '/' || line[0] == ';') return -1;
  if (IsEmptyLine(line)) return -1;
  for (const SettingKey& row : kSettingKeys) {
    size_t length = strlen(row.key);
    if (!AsciiEqualNoCase(line, row.key, length)) continue;
    const char* value = line + length;
    // A ranged value the echo refuses by itself.
    int why = -1;
    int32_t scanned[3];
    int n = row.kind != SETTING_RANGED && row.kind != SETTING_CHOICE && row.count > 0
                ? ScanInts(value, scanned, row.count, NULL, &why, &arg_, detail_)
                : 0;
    int slot = steps_;
    int changed = 1;
    switch (row.kind) {
      case SETTING_INT: {
        int32_t* field = SettingInts(settings_, row);
        *field = atoi(value);
        // Kept as written, as the program has always read it; the note
        // says what the program makes of it.
        if (why < 0 && !InValueRange(row.range[0], *field)) {
          why = *field < row.range[0].low ? NOTE_BELOW_RANGE : NOTE_ABOVE_RANGE;
          arg_ = why == NOTE_BELOW_RANGE ? row.range[0].low : row.range[0].high;
          return why;
        }
        break;
      }
      case SETTING_STEP: {
        int refused = ReadStep(row, value);
        if (refused >= 0) why = refused;
        break;
      }
      case SETTING_CHECKED: {
        int refused = ReadChecked(row, value, SettingInts(settings_, row));
        if (refused >= 0) why = refused;
        changed = n > 0;
        break;
      }
      case SETTING_INTS:
        for (int i = 0; i < n; i++) SettingInts(settings_, row)[i] = scanned[i];
        changed = n > 0;
        break;
      case SETTING_LABELS:
        why = ReadLabels(row, value);
        if (notes_ != NULL) notes_->labels_line = number;
        break;
      case SETTING_RANGED:
        // Out of its range the echo says so; in it, the note says what
        // else was wrong.
        if (ReadRanged(row, value)) ScanInts(value, scanned, 1, NULL, &why, &arg_, detail_);
        break;
      case SETTING_CHOICE: {
        int index = ChoiceIndex(row, value);
        if (index < 0)
          why = row.refusal;
        else
          *SettingInts(settings_, row) = index;
        break;
      }
    }
    if (why == NOTE_NOT_A_NUMBER || why == NOTE_NUMBER_MISSING || why == NOTE_BAD_SEPARATOR ||
        why == NOTE_PAST_32_BITS)
      DescribeRow(settings_, row, slot, changed, result_, sizeof result_);
    return why;
  }
  if (IsBlank(line[0])) return NOTE_BLANK_BEFORE_KEY;
  for (const SettingKey& row : kSettingKeys) {
    size_t name = strlen(row.key) - 1;  // without its "="
    if (!AsciiEqualNoCase(line, row.key, name)) continue;
    const char* p = line + name;
    while (IsBlank(*p)) ++p;
    if (*p == '=' && p > line + name) return NOTE_BLANK_BEFORE_EQUALS;
  }
  return NOTE_UNKNOWN_KEY;
}

int SettingsReader::ReadStep(const SettingKey& row, const char* value) {
  // The last entry is the end marker's: further steps are left out. A
  // refused line takes no slot, so the table is built from the rest.
  if (steps_ >= LEVEL_TABLE_SIZE - 1) return NOTE_TABLE_FULL;
  LevelStep* table = reinterpret_cast<LevelStep*>(SettingBytes(settings_, row));
  int refused = ReadChecked(row, value, &table[steps_].temp);
  if (refused < 0) steps_++;
  return refused;
}

int SettingsReader::ReadLabels(const SettingKey& row, const char* value) {
  int why = -1;
  char kept[SETTINGS_LINE_SIZE];
  size_t length = 0;
  for (const char* p = value; *p != '\0' && length < sizeof kept - 1; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') kept[length++] = *p;
  }
  kept[length] = '\0';
  size_t room = row.size - 1u;
  if (length > room) {
    // Keep whole labels only: a label cut short could name another sensor.
    size_t cut = 0;
    for (size_t i = 0; i <= room; ++i) {
      if (kept[i] == ',' || kept[i] == '|') cut = i;
    }
    kept[cut] = '\0';
    length = cut;
    why = row.refusal;
  }
  memcpy(SettingBytes(settings_, row), kept, length + 1);
  return why;
}

bool SettingsReader::ReadRanged(const SettingKey& row, const char* value) {
  int32_t* field = SettingInts(settings_, row);
  bool in_range = ReadInRange(value, row.range[0], field);
  if (!in_range) *field = row.initial[0];
  if (refused_ == NULL) return in_range;
  size_t which = static_cast<size_t>(&row - kSettingKeys);
  refused_->noted[which] = in_range ? 0 : 1;
  if (in_range)
    refused_->text[which][0] = '\0';
  else
    KeepRefused(value, refused_->text[which]);
  return in_range;
}

void SettingsReader::Finish() {
  if (steps_ > 0) {
    for (const SettingKey& row : kSettingKeys) {
      if (row.kind != SETTING_STEP) continue;
      LevelStep* table = reinterpret_cast<LevelStep*>(SettingBytes(settings_, row));
      table[steps_].temp = -1;
      table[steps_].level = 128;
    }
  }
}

int ReadSettingsFile(Settings& settings, FILE* file, SettingsNotes* notes, RefusedValues* refused) {
  SettingsReader reader(settings, notes, refused);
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

void LoadSettingsFile(Settings& settings, const char* path, SettingsNotes* notes,
                      RefusedValues* refused) {
  ClearSettingsNotes(notes);
  errno = 0;
  FILE* file = fopen(path, "r");
  if (file == NULL) {
    AddSettingsNote(notes, 0, errno == ENOENT ? NOTE_NO_FILE : NOTE_CANNOT_OPEN, "");
    return;
  }
  ReadSettingsFile(settings, file, notes, refused);
  fclose(file);
}

namespace {

void EchoTable(const SettingKey& row, const LevelStep* table, SettingsEcho echo, void* context) {
  char line[SETTINGS_LINE_SIZE];
  FormatText(line, sizeof line, "  %s", row.label);
  // Further lines line up below the label's value.
  char indent[SETTINGS_LINE_SIZE];
  FormatText(indent, sizeof indent, "%*s", static_cast<int>(strlen(line)), "");
  bool first = true;
  for (int i = 0; i < LEVEL_TABLE_SIZE && table[i].temp != -1; ++i) {
    char level[16];
    if (table[i].level == 128) {
      FormatText(level, sizeof level, "0x80");
    } else {
      FormatText(level, sizeof level, "%d", static_cast<int>(table[i].level));
    }
    char entry[64];
    FormatText(entry, sizeof entry, "%s%d℃ -> %s", first ? "" : ",  ",
               static_cast<int>(table[i].temp), level);
    if (!first && strlen(line) + strlen(entry) > ECHO_TABLE_WIDTH) {
      // The comma says the table goes on.
      AppendText(line, sizeof line, ",");
      echo(context, line);
      FormatText(line, sizeof line, "%s", indent);
      FormatText(entry, sizeof entry, "%d℃ -> %s", static_cast<int>(table[i].temp), level);
    }
    AppendText(line, sizeof line, entry);
    first = false;
  }
  echo(context, line);
}

// The row's value after its label: its numbers, or its text; a choice's
// word, and what it came to when the caller says.
void AppendValue(char* line, size_t size, const Settings& settings, const SettingKey& row,
                 const char* chosen) {
  AppendText(line, size, row.label);
  if (row.kind == SETTING_LABELS) {
    AppendText(line, size, SettingBytes(settings, row));
    return;
  }
  if (row.kind == SETTING_CHOICE) {
    char word[32];
    ChoiceWord(row, *SettingInts(settings, row), word, sizeof word);
    AppendText(line, size, word);
    if (chosen != NULL && chosen[0] != '\0') {
      AppendText(line, size, " (");
      AppendText(line, size, chosen);
      AppendText(line, size, ")");
    }
    return;
  }
  const int32_t* values = SettingInts(settings, row);
  for (int i = 0; i < row.count; ++i) {
    char number[16];
    FormatText(number, sizeof number, "%s%d", i ? " " : "", static_cast<int>(values[i]));
    AppendText(line, size, number);
  }
  if (values[0] == 0) AppendText(line, size, row.if_zero);
}

}  // namespace

void EchoSettings(const Settings& settings, const RefusedValues* refused, SettingsEcho echo,
                  void* context, const char* chosen) {
  int lines = 0;
  for (const SettingKey& row : kSettingKeys)
    lines = EchoLineOf(row) > lines ? EchoLineOf(row) : lines;
  echo(context, "当前配置:");
  for (int n = 1; n <= lines; ++n) {
    char line[SETTINGS_LINE_SIZE] = "  ";
    bool table = false;
    for (const SettingKey& row : kSettingKeys) {
      if (EchoLineOf(row) != n) continue;
      if (row.echo_line < 0 && row.kind != SETTING_STEP && row.kind != SETTING_LABELS &&
          memcmp(SettingInts(settings, row), row.initial, sizeof(int32_t) * row.count) == 0)
        continue;
      if (row.kind == SETTING_STEP) {
        EchoTable(row, reinterpret_cast<const LevelStep*>(SettingBytes(settings, row)), echo,
                  context);
        table = true;
        continue;
      }
      if (strlen(line) > 2) AppendText(line, sizeof line, ", ");
      AppendValue(line, sizeof line, settings, row, chosen);
    }
    if (!table && strlen(line) > 2) echo(context, line);
    for (int i = 0; i < SETTING_KEYS && refused != NULL; ++i) {
      const SettingKey& row = kSettingKeys[i];
      if (EchoLineOf(row) != n || row.kind != SETTING_RANGED || !refused->noted[i]) continue;
      FormatText(line, sizeof line, "  %s%s 无效 (%d..%d), 用默认值 %d", row.key, refused->text[i],
                 static_cast<int>(row.range[0].low), static_cast<int>(row.range[0].high),
                 static_cast<int>(row.initial[0]));
      echo(context, line);
    }
  }
  echo(context, "");
}
