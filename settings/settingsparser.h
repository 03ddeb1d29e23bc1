// The settings file reader: it sets the Settings it is given, row by row of
// the key table, and hands the echo of the settings in force to a callback.
// Window-free.
#ifndef QUORVEL_SETTINGS_SETTINGSPARSER_H
#define QUORVEL_SETTINGS_SETTINGSPARSER_H

#include <stdint.h>
#include <stdio.h>

#include "settings/settings.h"
#include "settings/settingskeys.h"
#include "settings/settingsnotes.h"

enum {
  // Longest echo of the level table on one log line, so a line with its
  // timestamp stays within the log's 255 bytes; more steps continue below.
  ECHO_TABLE_WIDTH = 200,
  REFUSED_TEXT_SIZE = 16,
};

// Whether each ranged key's last line was refused, and its value as written
// (the first word, cut to fit); by the key's row.
struct RefusedValues {
  int32_t noted[SETTING_KEYS];
  char text[SETTING_KEYS][REFUSED_TEXT_SIZE];
};

class SettingsReader {
 public:
  // `notes`, when given, gets each line that was not used, by its number;
  // `refused`, when given, the ranged values that gave way to the default.
  explicit SettingsReader(Settings& settings, SettingsNotes* notes = NULL,
                          RefusedValues* refused = NULL)
      : settings_(settings),
        notes_(notes),
        refused_(refused),
        steps_(0),
        line_(1),
        continued_(0),
        comment_(0),
        noted_(0),
        started_(0),
        arg_(0) {
    detail_[0] = result_[0] = '\0';
  }
  // One line, or one piece of a line too long for the line buffer: each
  // piece is read as a line, but a line's number counts only line feeds.
  void ReadLine(const char* line);
  // Ends a table that "level=" lines replaced.
  void Finish();
  // The number of the line the next piece starts or continues.
  int LineNumber() const { return line_; }

 private:
  // -1 when the piece was used as written, else why not.
  int ReadPiece(const char* line, int number);
  int ReadStep(const SettingKey& row, const char* value);
  int ReadLabels(const SettingKey& row, const char* value);
  // Whether the value was in its range.
  bool ReadRanged(const SettingKey& row, const char* value);

  Settings& settings_;
  SettingsNotes* notes_;
  RefusedValues* refused_;
  int steps_;
  int line_;
  int continued_;  // the last piece did not end its line
  int comment_;    // the line being read began as a comment
  int noted_;      // the last line number noted
  int started_;    // the first piece was read
  // What the note of the piece being read says beside its kind.
  int arg_;
  char detail_[SETTINGS_NOTE_TEXT];
  char result_[SETTINGS_NOTE_TEXT];
};

// Reads `file` to its end; a read error stops it, keeping what was read.
// Returns 1 when the end was reached, 0 after a read error.
int ReadSettingsFile(Settings& settings, FILE* file, SettingsNotes* notes = NULL,
                     RefusedValues* refused = NULL);

// Opens `path` and reads it; a file that is missing or can't be opened
// leaves every field as it was. The notes say what was not used.
void LoadSettingsFile(Settings& settings, const char* path, SettingsNotes* notes,
                      RefusedValues* refused = NULL);

// The settings in force as log texts, one call each; `refused` (or NULL)
// adds a line for each ranged value that gave way to its default. `chosen`
// (or NULL) is what a choice came to, said in brackets after its word: the
// port driver in use for Driver=auto.
void EchoSettings(const Settings& settings, const RefusedValues* refused, SettingsEcho echo,
                  void* context, const char* chosen = NULL);

#endif
