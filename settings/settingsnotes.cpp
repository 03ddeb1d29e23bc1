#include "settings/settingsnotes.h"

#include <stdio.h>
#include <string.h>

#include "text/boundedtext.h"
#include "text/format.h"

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
  };
  static_assert(sizeof kWhy / sizeof kWhy[0] == NOTE_NO_FILE, "a text for each line's note");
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
      default:
        FormatText(line, sizeof line, "  quorvel.ini 第 %d 行: %s: %s", note.line, kWhy[note.kind],
                   note.text);
        break;
    }
    echo(context, line);
  }
  if (notes.total > notes.count) {
    // and so many lines more not used
    FormatText(line, sizeof line, "  quorvel.ini 另有 %d 行未使用", notes.total - notes.count);
    echo(context, line);
  }
}
