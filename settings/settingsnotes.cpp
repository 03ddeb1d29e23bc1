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
  char name[SETTINGS_LINE_SIZE];
  size_t length = 0;
  for (const char* p = labels;; ++p) {
    if (*p != '\0' && *p != ',' && *p != '|') {
      if (length < sizeof name - 1) name[length++] = *p;
      continue;
    }
    name[length] = '\0';
    const char* other_case = NULL;
    int found = length == 0;
    for (int k = 0; k < known_count; ++k) {
      if (strcmp(known[k], name) == 0) found = 1;
      // With the NUL, so only a label of the same length.
      if (AsciiEqualNoCase(known[k], name, length + 1)) other_case = known[k];
    }
    SettingsNote* note =
        found ? NULL : AddSettingsNote(notes, notes->labels_line, NOTE_NO_SUCH_SENSOR, name);
    // : write it as
    if (note != NULL && other_case != NULL)
      FormatText(note->detail, sizeof note->detail, ": 应写作 \"%s\"", other_case);
    length = 0;
    if (*p == '\0') break;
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
      "端口驱动只能是 auto, winio 或 pawnio, 未使用",           // Driver's words, not used
      "数字超出 32 位整数范围",                                 // a number past 32 bits
      "UTF-8 字节顺序标记, 已跳过",                             // a byte-order mark, skipped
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
      default: {
        char why[SETTINGS_LINE_SIZE / 2];
        if (note.kind == NOTE_NUMBER_MISSING) {
          FormatText(why, sizeof why, "缺少第 %d 个数字", note.arg);  // lacks its nth number
        } else if (note.kind == NOTE_BAD_SEPARATOR) {
          // the nth number is followed by this, not a blank
          FormatText(why, sizeof why, "第 %d 个数字后是 \"%s\", 不是空格", note.arg, note.detail);
        } else if (note.kind == NOTE_NO_SUCH_SENSOR) {
          // no sensor is labelled so, (labels are case-sensitive[: write it as])
          FormatText(why, sizeof why, "忽略感应器中的 \"%s\" 不匹配任何感应器 (标签区分大小写%s)",
                     note.text, note.detail);
        } else if (note.kind == NOTE_BELOW_RANGE || note.kind == NOTE_ABOVE_RANGE) {
          // the value is below (above) n, taken as n
          FormatText(why, sizeof why, "值%s于 %d, 按 %d 处理",
                     note.kind == NOTE_BELOW_RANGE ? "小" : "大", note.arg, note.arg);
        } else {
          FormatText(why, sizeof why, "%s", kWhy[note.kind]);
        }
        // The line itself after a colon, but where the note names no line.
        int named = note.kind != NOTE_NO_SUCH_SENSOR && note.kind != NOTE_BYTE_ORDER_MARK;
        FormatText(line, sizeof line, "  quorvel.ini 第 %d 行: %s%s%s%s%s", note.line, why,
                   note.result[0] ? ", " : "", note.result, named ? ": " : "",
                   named ? note.text : "");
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
