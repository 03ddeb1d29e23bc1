// Why a line of the settings file, or the file, was not used (wholly), and
// those reasons as log texts. Window-free.
#ifndef QUORVEL_SETTINGS_SETTINGSNOTES_H
#define QUORVEL_SETTINGS_SETTINGSNOTES_H

enum SettingsNoteKind {
  NOTE_UNKNOWN_KEY,
  NOTE_BLANK_BEFORE_KEY,
  NOTE_BLANK_BEFORE_EQUALS,
  NOTE_NOT_A_NUMBER,
  NOTE_TABLE_FULL,
  NOTE_LABELS_CUT,
  NOTE_LONG_LINE,        // a piece after the first of a line too long for the buffer
  NOTE_TOO_LARGE,        // a number past 32 bits: the line is not used
  NOTE_NOT_A_FAN_LEVEL,  // a "level=" step whose level is not 0..7 or 128: not used
  NOTE_BEEP_RANGE,       // a beep that Beep refuses or longer than a second: not used
  NOTE_NOT_A_CHOICE,     // a word that is none of the row's: not used
  NOTE_NO_FILE,
  NOTE_CANNOT_OPEN,
  NOTE_READ_ERROR,
};

enum {
  SETTINGS_LINE_SIZE = 1024,
  SETTINGS_NOTES_MAX = 20,  // more are counted, not kept: a wrong file is not a flood
  SETTINGS_NOTE_TEXT = 64,  // the start of the line, for the log
};

struct SettingsNote {
  int line;  // from 1; 0 for the file as a whole
  SettingsNoteKind kind;
  char text[SETTINGS_NOTE_TEXT];
};

struct SettingsNotes {
  int count;  // kept
  int total;  // all
  SettingsNote note[SETTINGS_NOTES_MAX];
};

void ClearSettingsNotes(SettingsNotes* notes);
void AddSettingsNote(SettingsNotes* notes, int line, SettingsNoteKind kind, const char* text);

typedef void (*SettingsEcho)(void* context, const char* text);

// One log text per note, after the echo; nothing when there is none.
void EchoSettingsNotes(const SettingsNotes& notes, SettingsEcho echo, void* context);

#endif
