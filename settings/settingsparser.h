// The settings file reader without the dialog: it sets the fields it is
// pointed at and hands the echo of the settings in force to a callback.
// Window-free.
#ifndef QUORVEL_SETTINGS_SETTINGSPARSER_H
#define QUORVEL_SETTINGS_SETTINGSPARSER_H

#include <stdint.h>
#include <stdio.h>

#include "settings/leveltable.h"

enum {
  // What "fanbeep=" accepts: Beep's own frequency range (0 is no beep), and
  // at most a second, since Beep returns only when the tone ends.
  BEEP_FREQ_LOW = 37,
  BEEP_FREQ_HIGH = 32767,
  BEEP_DURATION_HIGH = 1000,
  SETTINGS_LINE_SIZE = 1024,
  IGNORE_SENSORS_SIZE = 256,
  // Longest echo of the level table on one log line, so a line with its
  // timestamp stays within the log's 255 bytes; more steps continue below.
  ECHO_TABLE_WIDTH = 200,
};

// Integer settings with a range: a value outside it, or one without digits,
// gives the default, and the echo says so.
enum RangedSetting {
  RANGED_CRITICAL_TEMP = 0,
  RANGED_CRITICAL_HYSTERESIS = 1,
  RANGED_SETTINGS = 2,
  REFUSED_TEXT_SIZE = 16,
};

// Whether each ranged key's last line was refused, and its value as written
// (the first word, cut to fit).
struct RefusedValues {
  int32_t noted[RANGED_SETTINGS];
  char text[RANGED_SETTINGS][REFUSED_TEXT_SIZE];
};

struct SettingsTarget {
  int32_t* active;
  int32_t* cycle;
  LevelStep* level_table;  // LEVEL_TABLE_SIZE entries
  int32_t* beep_freq;
  int32_t* beep_duration;
  int32_t* icon_levels;  // three
  int32_t* minimize_to_tray;
  int32_t* start_minimized;
  int32_t* minimize_on_close;
  int32_t* max_read_errors;
  char* ignore_sensors;  // IGNORE_SENSORS_SIZE bytes
  int32_t* critical_temp;
  int32_t* critical_hysteresis;
  RefusedValues* refused;  // NULL: refusals are not kept
  int32_t* balloons;
  int32_t* share_ec_mutex;
};

// Why a line of the file, or the file, was not used (wholly).
enum SettingsNoteKind {
  NOTE_UNKNOWN_KEY,
  NOTE_BLANK_BEFORE_KEY,
  NOTE_BLANK_BEFORE_EQUALS,
  NOTE_NOT_A_NUMBER,
  NOTE_TABLE_FULL,
  NOTE_LABELS_CUT,
  NOTE_LONG_LINE,  // a piece after the first of a line too long for the buffer
  NOTE_TOO_LARGE,  // a number past 32 bits: the line is not used
  NOTE_NOT_A_FAN_LEVEL,  // a "level=" step whose level is not 0..7 or 128: not used
  NOTE_BEEP_RANGE,       // a beep that Beep refuses or longer than a second: not used
  NOTE_NO_FILE,
  NOTE_CANNOT_OPEN,
  NOTE_READ_ERROR,
};

enum {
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

// The values in force before any settings file is read.
// The reader's target over any object whose fields carry the settings'
// names (the dialog, the tests, the log replay): the binding written once.
template <class Fields>
SettingsTarget SettingsTargetOf(Fields& f, RefusedValues* refused) {
  return SettingsTarget{&f.active,
                        &f.cycle,
                        f.level_table,
                        &f.beep_freq,
                        &f.beep_duration,
                        f.icon_levels,
                        &f.minimize_to_tray,
                        &f.start_minimized,
                        &f.minimize_on_close,
                        &f.max_read_errors,
                        f.ignore_sensors,
                        &f.critical_temp,
                        &f.critical_hysteresis,
                        refused,
                        &f.balloons,
                        &f.share_ec_mutex};
}

// Every setting as a plain value, for a reader of a settings file that is
// not the dialog.
struct SettingsValues {
  int32_t active, cycle;
  LevelStep level_table[LEVEL_TABLE_SIZE];
  int32_t beep_freq, beep_duration, icon_levels[3];
  int32_t minimize_to_tray, start_minimized, minimize_on_close, max_read_errors;
  char ignore_sensors[IGNORE_SENSORS_SIZE];
  int32_t critical_temp, critical_hysteresis, balloons, share_ec_mutex;
};

void SetDefaultSettings(const SettingsTarget& target);

class SettingsReader {
 public:
  // `notes`, when given, gets each line that was not used, by its number.
  explicit SettingsReader(const SettingsTarget& target, SettingsNotes* notes = NULL)
      : target_(target),
        notes_(notes),
        steps_(0),
        line_(1),
        continued_(0),
        comment_(0),
        noted_(0) {}
  // One line, or one piece of a line too long for the line buffer: each
  // piece is read as a line, but a line's number counts only line feeds.
  void ReadLine(const char* line);
  // Ends a table that "level=" lines replaced.
  void Finish();
  // The number of the line the next piece starts or continues.
  int LineNumber() const { return line_; }

 private:
  // -1 when the piece was used as written, else why not.
  int ReadPiece(const char* line);
  int ReadIgnoreSensors(const char* value);
  void ReadRanged(const char* value, int which);

  SettingsTarget target_;
  SettingsNotes* notes_;
  int steps_;
  int line_;
  int continued_;  // the last piece did not end its line
  int comment_;    // the line being read began as a comment
  int noted_;      // the last line number noted
};

// Reads `file` to its end; a read error stops it, keeping what was read.
// Returns 1 when the end was reached, 0 after a read error.
int ReadSettingsFile(const SettingsTarget& target, FILE* file, SettingsNotes* notes = NULL);

// Opens `path` and reads it; a file that is missing or can't be opened
// leaves every field as it was. The notes say what was not used.
void LoadSettingsFile(const SettingsTarget& target, const char* path, SettingsNotes* notes);

// One log text per note, after the echo; nothing when there is none.
void EchoSettingsNotes(const SettingsNotes& notes, SettingsEcho echo, void* context);

// The settings in force as log texts, one call each.
void EchoSettings(const SettingsTarget& target, SettingsEcho echo, void* context);

#endif
