// Why a line of the settings file, or the file, was not used (wholly), and
// those reasons as log texts. Window-free.
#ifndef QUORVEL_SETTINGS_SETTINGSNOTES_H
#define QUORVEL_SETTINGS_SETTINGSNOTES_H

#include <stdint.h>

enum SettingsNoteKind : uint8_t {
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
  NOTE_PAST_32_BITS,     // a number past 32 bits, read as the C library reads it
  NOTE_BYTE_ORDER_MARK,  // a UTF-8 byte-order mark, skipped
  NOTE_NUMBER_MISSING,   // the line ends before number `arg`
  NOTE_BAD_SEPARATOR,    // number `arg` is followed by `detail`, not a blank
  NOTE_BELOW_RANGE,      // used as written, but the program takes it as `arg`
  NOTE_ABOVE_RANGE,
  NOTE_NO_SUCH_SENSOR,  // an ignored label `text` that no sensor has; `detail` names one
                        // that differs in case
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
  int arg;
  char text[SETTINGS_NOTE_TEXT];
  char detail[SETTINGS_NOTE_TEXT];
  char result[SETTINGS_NOTE_TEXT];  // what a line read in part produced; empty: nothing to say
};

struct SettingsNotes {
  int count;        // kept
  int total;        // all
  int labels_line;  // the line whose IgnoreSensors= is in force; 0: none
  SettingsNote note[SETTINGS_NOTES_MAX];
};

void ClearSettingsNotes(SettingsNotes* notes);
// The note kept, or NULL when the notes are full (it is counted).
SettingsNote* AddSettingsNote(SettingsNotes* notes, int line, SettingsNoteKind kind,
                              const char* text);

// Each label of `labels` (separated by "," or "|", as the highest
// temperature reads them) that none of `known` is; the match is
// case-sensitive, as it is when the sensors are left out.
void NoteUnknownLabels(SettingsNotes* notes, const char* labels, const char* const* known,
                       int known_count);

typedef void (*SettingsEcho)(void* context, const char* text);

// One log text per note, after the echo; nothing when there is none.
void EchoSettingsNotes(const SettingsNotes& notes, SettingsEcho echo, void* context);

#endif
