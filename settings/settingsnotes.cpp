#include "settings/settingsnotes.h"

#include <stdio.h>
#include <string.h>

#include "text/boundedtext.h"
#include "text/format.h"

void ClearSettingsNotes(SettingsNotes* notes) {
  notes->count = 0;
  notes->total = 0;
  notes->labels_line = 0;
}

// The text up to its line's end, cut to a note's field between characters.
static void KeepNoteText(char* out, const char* text, size_t length) {
  char shown[SETTINGS_LINE_SIZE];
  if (length > SETTINGS_LINE_SIZE - 1) length = SETTINGS_LINE_SIZE - 1;
  memcpy(shown, text, length);
  shown[length] = '\0';
  int kept = Cp936Prefix(shown, SETTINGS_NOTE_TEXT - 1);
  memcpy(out, shown, kept);
  out[kept] = '\0';
}

SettingsNote* AddSettingsNote(SettingsNotes* notes, int line, SettingsNoteKind kind,
                              const char* text) {
  notes->total++;
  if (notes->count >= SETTINGS_NOTES_MAX) return NULL;
  SettingsNote& note = notes->note[notes->count++];
  note.line = line;
  note.kind = kind;
  note.arg = 0;
  note.detail[0] = '\0';
  note.result[0] = '\0';
  size_t length = 0;
  while (text[length] != '\0' && text[length] != '\r' && text[length] != '\n') ++length;
  KeepNoteText(note.text, text, length);
  return &note;
}

void NoteUnknownLabels(SettingsNotes* notes, const char* labels, const char* const* known,
                       int known_count) {
  size_t total = strlen(labels);
  size_t start = 0;
  for (size_t i = 0; i <= total; ++i) {
    if (i < total && labels[i] != ',' && labels[i] != '|') continue;
    size_t length = i - start;
    const char* label = labels + start;
    start = i + 1;
    if (length == 0) continue;
    const char* other_case = NULL;
    int found = 0;
    for (int k = 0; k < known_count && !found; ++k) {
      if (strlen(known[k]) != length) continue;
      found = memcmp(known[k], label, length) == 0;
      if (!found && AsciiEqualNoCase(known[k], label, length)) other_case = known[k];
    }
    if (found) continue;
    char name[SETTINGS_LINE_SIZE];
    if (length > sizeof name - 1) length = sizeof name - 1;
    memcpy(name, label, length);
    name[length] = '\0';
    SettingsNote* note = AddSettingsNote(notes, notes->labels_line, NOTE_NO_SUCH_SENSOR, name);
    if (note != NULL && other_case != NULL)
      KeepNoteText(note->detail, other_case, strlen(other_case));
  }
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
  static_assert(sizeof kWhy / sizeof kWhy[0] == NOTE_NUMBER_MISSING, "a text for each line's note");
  char line[SETTINGS_LINE_SIZE];
  for (int i = 0; i < notes.count; ++i) {
    const SettingsNote& note = notes.note[i];
    switch (note.kind) {
      case NOTE_NO_FILE:
        FormatText(line, sizeof line, "  未找到 quorvel.ini, 使用默认配置");  // not found: defaults
        break;
      case NOTE_CANNOT_OPEN:
        FormatText(line, sizeof line, "  无法打开 quorvel.ini, 使用默认配置");  // can't be opened
        break;
      case NOTE_READ_ERROR:  // a read failed at that line: it and the rest were not read
        FormatText(line, sizeof line, "  quorvel.ini 第 %d 行: 读取错误, 其余未使用", note.line);
        break;
      case NOTE_BYTE_ORDER_MARK:  // begins with a UTF-8 byte-order mark, skipped
        FormatText(line, sizeof line,
                   "  quorvel.ini 第 %d 行: 文件以 UTF-8 字节顺序标记 (EF BB BF) 开头, 已跳过",
                   note.line);
        break;
      case NOTE_NO_SUCH_SENSOR:
        // no sensor is labelled so, (labels are case-sensitive[: write it as])
        FormatText(
            line, sizeof line,
            "  quorvel.ini 第 %d 行: 忽略感应器中的 \"%s\" 不匹配任何感应器 (标签区分大小写%s%s%s)",
            note.line, note.text, note.detail[0] ? ": 应写作 \"" : "", note.detail,
            note.detail[0] ? "\"" : "");
        break;
      default: {
        char why[SETTINGS_LINE_SIZE / 2];
        switch (note.kind) {
          case NOTE_NUMBER_MISSING:  // the line lacks its nth number
            FormatText(why, sizeof why, "缺少第 %d 个数字", note.arg);
            break;
          case NOTE_BAD_SEPARATOR:  // the nth number is followed by this, not a blank
            FormatText(why, sizeof why, "第 %d 个数字后是 \"%s\", 不是空格", note.arg, note.detail);
            break;
          case NOTE_PAST_32_BITS:  // a number past 32 bits
            FormatText(why, sizeof why, "数字超出 32 位整数范围");
            break;
          case NOTE_BELOW_RANGE:  // the value is below
            FormatText(why, sizeof why, "值小于 %d", note.arg);
            break;
          case NOTE_ABOVE_RANGE:  // the value is above
            FormatText(why, sizeof why, "值大于 %d", note.arg);
            break;
          default:
            FormatText(why, sizeof why, "%s", kWhy[note.kind]);
            break;
        }
        if (note.result[0]) {
          AppendText(why, sizeof why, ", ");
          AppendText(why, sizeof why, note.result);
        }
        FormatText(line, sizeof line, "  quorvel.ini 第 %d 行: %s: %s", note.line, why, note.text);
        break;
      }
    }
    echo(context, line);
  }
  if (notes.total > notes.count) {
    // and so many lines more not used
    FormatText(line, sizeof line, "  quorvel.ini 另有 %d 行未使用", notes.total - notes.count);
    echo(context, line);
  }
}
