// The logged temperatures through another settings file's smart-mode table:
// where its commands would have differed from the program's. Window-free.
#ifndef QUORVEL_TOOLS_LOGCHART_REPLAY_H
#define QUORVEL_TOOLS_LOGCHART_REPLAY_H

#include <stdio.h>

#include "core/levels.h"
#include "settings/settingsparser.h"
#include "tools/logchart/logread.h"

// A settings file as the program reads it, over the program's own defaults;
// the replay uses its table, ignored sensors and critical temperature.
// `notes`, when given, gets what the program notes of the file (its lines,
// then ignored labels that no sensor has). Returns 1 when the file was read
// to its end.
int ReadReplaySettings(FILE* file, Settings* settings, SettingsNotes* notes = NULL);

// The notes as the program logs them, one a line; the count of lines written.
int WriteSettingsNotes(const SettingsNotes& notes, FILE* report);

struct ReplaySummary {
  int decisions;    // samples taken in smart mode
  int differences;  // of them, where the table would have decided otherwise
  int other_modes;  // samples in another mode or of the exit, not replayed
};

// Replays every run of the log; writes one line per difference to `report`
// (NULL for none) and a last line with the counts.
void ReplayLog(const LogData& data, const Settings& settings, FILE* report, ReplaySummary* summary);

#endif
