#include <stdio.h>
#include <string.h>

#include "core/maindialog.h"
#include "ec/portbackend.h"
#include "core/sampletext.h"
#include "settings/settingsparser.h"
#include "text/format.h"

static void EchoToLog(void* dialog, const char* text) {
  static_cast<MainDialog*>(dialog)->AppendLog(text);
}

void MainDialog::LoadSettings(const char* path, const char* program_folder) {
  RefusedValues refused;
  memset(&refused, 0, sizeof refused);
  SettingsNotes notes;
  LoadSettingsFile(settings, path, &notes, &refused);
  NoteUnknownSensors(settings, &notes);
  EchoSettings(settings, &refused, EchoToLog, this, PortBackendName());
  // After the echo, which stays as it always was: where the files are when
  // not in the working folder, and what of the file was not used.
  if (program_folder != NULL) {
    char line[SETTINGS_LINE_SIZE];
    // quorvel.ini and quorvel.log are in the program's folder (the working
    // folder has no quorvel.ini)
    FormatText(line, sizeof line,
               "  quorvel.ini 和 quorvel.log 在程序文件夹中: %s (工作文件夹中没有 quorvel.ini)",
               program_folder);
    AppendLog(line);
  }
  EchoSettingsNotes(notes, EchoToLog, this);
  if (program_folder != NULL || notes.total > 0) AppendLog("");
}
